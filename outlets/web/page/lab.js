'use strict';

// The lab's page: every recorder that shipped to the store in the chosen
// window, one row each (host, data file, channels, last values, last scan,
// state, marks and alarms), from /recorders; choosing a row shows its chart
// through the review, as for a data file.
const startLab = (review) => {
  // The list is asked for again this often: the page is kept open all day.
  const REFRESH_MS = 30000;
  const $ = (id) => document.getElementById(id);
  const state = { recorders: [], chosen: null, timer: 0, controller: null };

  const keyOf = (r) => JSON.stringify([r.host, r.file]);
  const utcText = (seconds) => new Date(seconds * 1000).toISOString().replace('T', ' ').slice(0, 19);
  const agoText = (seconds) => (seconds < 120 ? `${Math.round(seconds)} s ago` :
    seconds < 7200 ? `${Math.round(seconds / 60)} min ago` : `${Math.round(seconds / 3600)} h ago`);
  const STATES = { recording: 'recording', behind: 'behind', stopped: 'stopped' };

  function cell(text, className) {
    const td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  function channelsText(r) {
    return r.channels.map((c) => (c.unit ? `${c.channel} (${c.unit})` : c.channel)).join(', ');
  }

  // Each channel's last value in its own unit (millivolts when the store
  // carries none).
  function valuesText(r) {
    return r.channels.map((c) => `${c.channel}: ${Math.fround(c.last).toFixed(3)} ${c.unit || 'mV'}`).join(', ');
  }

  function marksText(r) {
    return r.noted_marks > 0 ? `${r.marks} (${r.noted_marks} with notes)` : String(r.marks);
  }

  function row(r, now) {
    const tr = document.createElement('tr');
    tr.dataset.key = keyOf(r);
    tr.setAttribute('aria-selected', String(tr.dataset.key === state.chosen));
    const host = document.createElement('th');
    host.scope = 'row';
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = r.host;
    button.title = 'Show its chart';
    host.append(button);
    tr.append(host, cell(r.file), cell(channelsText(r)), cell(valuesText(r)),
      cell(`${utcText(r.last_scan)} (${agoText(Math.max(0, now - r.last_scan))})`),
      cell(STATES[r.state] || r.state, `state-${r.state}`), cell(marksText(r)), cell(String(r.alarms)));
    tr.addEventListener('click', () => choose(tr.dataset.key));
    return tr;
  }

  function showRows(answer) {
    $('recorder-rows').replaceChildren(...state.recorders.map((r) => row(r, answer.now)));
    const count = state.recorders.length;
    showStatus(count === 0 ? 'No recorder shipped to the store in this window.' :
      `${count} recorder${count === 1 ? '' : 's'}, as the store held them at ${utcText(answer.now)} UTC.`, false);
  }

  function showStatus(text, fault) {
    $('store-status').textContent = text;
    $('store-status').classList.toggle('fault', fault);
  }

  function choose(key) {
    state.chosen = key;
    for (const tr of $('recorder-rows').children) tr.setAttribute('aria-selected', String(tr.dataset.key === key));
    review.showRecorders(state.recorders, chosenIndex());
  }

  const chosenIndex = () => state.recorders.findIndex((r) => keyOf(r) === state.chosen);

  async function load() {
    clearTimeout(state.timer);
    if (state.controller) state.controller.abort();
    state.controller = new AbortController();
    const to = Date.now() / 1000;
    const from = to - Number($('window-select').value);
    try {
      const answer = await fetch(`/recorders?from=${from.toFixed(3)}&to=${to.toFixed(3)}`,
        { cache: 'no-store', signal: state.controller.signal });
      const body = await answer.json().catch(() => ({}));
      if (!answer.ok) throw new Error(body.error || `the server answered ${answer.status}`);
      state.recorders = body.recorders || [];
      showRows(body);
      review.showRecorders(state.recorders, chosenIndex());
    } catch (error) {
      if (error.name === 'AbortError') return;
      // The rows stay as they were last known; the page says why they are not new.
      showStatus(`The store does not answer: ${error.message}`, true);
    }
    state.timer = setTimeout(load, REFRESH_MS);
  }

  $('window-select').addEventListener('change', load);
  load();
};
