'use strict';

// The chart as a review tool: any span of any recording of the data file
// (or of the files a viewer serves), from /recordings and /history, or the
// newest scans as the live stream brings them. Zoom, pan, a hover readout,
// keys as the viewer's, and the view's state in the URL.
//
// `live` is what the page knows of the program: live.picture() (the newest
// scans as a picture, or null), live.settings(), live.recording() (the
// run and number of the recording that the program writes, or null) and
// live.emptyText() (what a live chart without scans waits for).
const makeReview = (live) => {
  const COLUMNS = CHART.columns;
  // A recording being written is looked at again this often while its
  // whole span is shown, so that its newest scans join the view.
  const ONGOING_EVERY_MS = 2000;
  // A file the server is still indexing is asked for again this often.
  const INDEXING_EVERY_MS = 1000;
  const ZOOM_STEP = 2;
  const WHEEL_STEP = 1.25;
  // A drag shorter than this many chart columns is a click.
  const SHORTEST_DRAG = 3;
  const FLAT_MARGIN_MV = 500;
  const SNAP_COLUMNS = 12;
  const FIT_MARGIN = 0.05;

  const $ = (id) => document.getElementById(id);
  const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
  const millivoltText = (mv) => Math.fround(mv).toFixed(3);
  const parts = { chart: $('chart'), valueAxis: $('value-axis'), timeAxis: $('time-axis') };

  const view = VIEW.viewFromQuery(location.search);
  const state = {
    files: [], // from /recordings
    available: false, // whether the server answers /recordings
    answer: null, // the /history answer shown
    asked: 0, // the number of the latest /history request
    controller: null,
    refreshTimer: 0,
    indexingTimer: 0,
    picture: null, // what the chart shows now
    cursor: null, // the chart column under the pointer or moved by keys
    drag: null,
    liveRecording: null, // the run and number of the program's recording last heard of
    lab: false, // the files are the store's recorders, their times Unix seconds
  };

  const recordingsOf = (file) => (state.files[file] ? state.files[file].recordings : []);
  const shownRecording = () => {
    const all = recordingsOf(view.file);
    return all.find((r) => r.number === view.recording) || all[all.length - 1] || null;
  };
  const ongoing = () => recordingsOf(view.file).find((r) => r.ongoing) || null;
  const canFollow = () => Boolean(live.recording()) && Boolean(ongoing());

  // --- The state in the URL and the controls -------------------------------

  function remember() {
    const query = VIEW.queryOfView(view);
    if (query !== location.search) history.replaceState(null, '', location.pathname + query);
  }

  function showControls() {
    $('live-button').setAttribute('aria-pressed', String(view.live === true));
    $('live-button').disabled = !canFollow();
    $('wall-button').setAttribute('aria-pressed', String(view.wall));
    $('fit-button').setAttribute('aria-pressed', String(view.fit));
    $('review-controls').hidden = !state.available || (state.lab && !state.files[view.file]);
    const files = $('file-select');
    $('file-choice').hidden = state.files.length < 2 || state.lab;
    // A recorder in the store is one span of scans: nothing to choose.
    hide('recording-choice', state.lab);
    fillSelect(files, state.files.map((f, i) => [String(i), f.name]), String(view.file));
    // One file is named, though there is nothing to choose.
    hide('file-only', state.files.length !== 1 && !state.lab);
    const named = state.lab ? state.files[view.file] : state.files.length === 1 ? state.files[0] : null;
    const only = named ? `${state.lab ? 'Recorder' : 'File'} ${named.name}` : '';
    if ($('file-only').textContent !== only) $('file-only').textContent = only;
    const shown = shownRecording();
    // Each recording by its number and length; an ongoing one's length grows
    // after the list was read: it is named as ongoing instead.
    const length = (r) => (r.ongoing ? 'recording now' : `${VIEW.elapsedText(r.end - r.start, 0)} long`);
    const options = recordingsOf(view.file).map((r) => [String(r.number), `${r.number} (${length(r)})`]);
    fillSelect($('recording-select'), options, shown ? String(shown.number) : '');
  }

  function fillSelect(select, options, chosen) {
    const text = JSON.stringify(options);
    if (select.dataset.options !== text) {
      select.dataset.options = text;
      select.replaceChildren(...options.map(([value, label]) => new Option(label, value)));
    }
    select.value = chosen;
  }

  // --- What the server tells -----------------------------------------------

  async function fetchJson(path, signal) {
    const answer = await fetch(path, { cache: 'no-store', signal });
    const body = await answer.json().catch(() => ({}));
    if (!answer.ok) throw new Error(body.error || `${path}: ${answer.status}`);
    return body;
  }

  async function loadRecordings() {
    clearTimeout(state.indexingTimer);
    try {
      const answer = await fetchJson('/recordings');
      state.files = answer.files || [];
      state.available = true;
      showWhere(answer.host, answer.board);
    } catch (error) {
      state.available = false;
    }
    if (view.file >= state.files.length) view.file = 0;
    showIndexing();
    if (view.live === null || (view.live && !canFollow())) view.live = canFollow();
    showControls();
    askHistory();
  }

  // While the server indexes the file shown, the list is asked for again.
  function showIndexing() {
    const file = state.files[view.file];
    const indexing = Boolean(file && file.indexing);
    const share = indexing && isNumber(file.indexed) ? ` ${Math.round(file.indexed * 100)} %` : '';
    $('review-indexing').textContent = indexing ? `indexing\u2026${share}` : '';
    $('review-indexing').hidden = !indexing;
    if (indexing) state.indexingTimer = setTimeout(loadRecordings, INDEXING_EVERY_MS);
  }

  function showWhere(host, board) {
    const where = [host ? `on ${host}` : '', board || ''].filter(Boolean).join(': ');
    if ($('where').textContent !== where) $('where').textContent = where;
    const program = $('program').textContent;
    document.title = [program, where].filter(Boolean).join(' ') || document.title;
  }

  // The span asked for: the one in the view, or the recording's whole.
  function historyQuery(withColumns) {
    if (state.lab) return recorderQuery();
    const recording = shownRecording();
    const q = new URLSearchParams({ file: String(view.file) });
    if (recording) q.set('recording', String(recording.number));
    if (view.from !== null && view.to !== null) {
      q.set('from', String(view.from));
      q.set('to', String(view.to));
    }
    if (withColumns) q.set('columns', String(COLUMNS));
    return q.toString();
  }

  // A recorder's span in the store: its times are Unix seconds, the view's
  // are seconds from the recorder's first scan in the window.
  function recorderQuery() {
    const recorder = state.files[view.file];
    const recording = shownRecording();
    const from = view.from !== null && view.to !== null ? view.from : recording.start;
    const to = view.from !== null && view.to !== null ? view.to : recording.end;
    return new URLSearchParams({ host: recorder.host, file: recorder.file,
      from: (recorder.origin + from).toFixed(3), to: (recorder.origin + to).toFixed(3),
      columns: String(COLUMNS) }).toString();
  }

  // The store's answer with its times made the view's, and the recorder's
  // whole span in the window as the span to pan within.
  function fromOrigin(answer) {
    const recorder = state.files[view.file];
    const shift = (t) => (isNumber(t) ? t - recorder.origin : t);
    const channels = {};
    for (const [channel, columns] of Object.entries(answer.channels || {})) {
      channels[channel] = columns.map(([first, last, low, high]) => [shift(first), shift(last), low, high]);
    }
    const recording = shownRecording();
    return { ...answer, from: shift(answer.from), to: shift(answer.to), span: [recording.start, recording.end], channels,
      marks: (answer.marks || []).map((m) => ({ ...m, elapsed: shift(m.elapsed) })),
      alarms: (answer.alarms || []).map((a) => ({ ...a, from: shift(a.from), to: shift(a.to) })),
      meaning_changes: (answer.meaning_changes || []).map((c) => ({ ...c, elapsed: shift(c.elapsed) })) };
  }

  async function askHistory() {
    clearTimeout(state.refreshTimer);
    remember();
    if (view.live || !state.available || !shownRecording()) {
      draw();
      return;
    }
    if (state.controller) state.controller.abort();
    state.controller = new AbortController();
    const asked = ++state.asked;
    try {
      const answer = await fetchJson(`/history?${historyQuery(true)}`, state.controller.signal);
      if (asked !== state.asked) return;
      state.answer = state.lab ? fromOrigin(answer) : answer;
      showError('');
    } catch (error) {
      if (error.name === 'AbortError') return;
      showError(`The server cannot show this span: ${error.message}`);
    }
    draw();
    if (shownRecording() && shownRecording().ongoing && view.to === null) {
      state.refreshTimer = setTimeout(askHistory, ONGOING_EVERY_MS);
    }
  }

  function showError(text) {
    $('review-error').textContent = text;
    $('review-error').hidden = !text;
  }

  // --- The picture ------------------------------------------------------------

  function fullScales() {
    const answer = !view.live && state.answer;
    if (answer && answer.full_scale) return { plus: answer.full_scale.plus, minus: answer.full_scale.minus };
    const s = live.settings() || {};
    return {
      plus: isNumber(s.plusFullScaleMv) ? s.plusFullScaleMv : CHART.plusFullScaleMv,
      minus: isNumber(s.minusFullScaleMv) ? s.minusFullScaleMv : CHART.minusFullScaleMv,
    };
  }

  // The readings shown, high and low, for the fit.
  function fitted(channels) {
    // An overload has no number to fit: it is drawn at the edge.
    const all = channels.flat().filter((c) => isNumber(c.low) && isNumber(c.high));
    if (all.length === 0) return null;
    let high = Math.max(...all.map((c) => c.high));
    let low = Math.min(...all.map((c) => c.low));
    if (!(high > low)) {
      high += FLAT_MARGIN_MV;
      low -= FLAT_MARGIN_MV;
    }
    // A little room, so that no trace runs along the chart's edge.
    const margin = (high - low) * FIT_MARGIN;
    return { plus: high + margin, minus: low - margin };
  }

  function historyPicture(answer) {
    const recording = shownRecording();
    return {
      from: answer.from,
      to: answer.to,
      channels: VIEW.placedColumns(answer, COLUMNS),
      marks: (answer.marks || []).map((m) => ({ t: m.elapsed, label: String(m.text || m.number || ''),
        note: m.note || '' })),
      alarms: (answer.alarms || []).map((a) => ({ channel: a.channel, from: a.from, to: a.to })),
      changes: (answer.meaning_changes || []).map((c) => ({ t: c.elapsed, channel: c.channel, label: c.unit })),
      unitsThrough: VIEW.unitsThroughSpan(answer),
      wallStart: recording ? VIEW.parseWall(recording.start_wall) : null,
    };
  }

  function currentPicture() {
    let picture = null;
    if (view.live || !state.available) {
      picture = live.picture();
      const recording = ongoing();
      if (picture) picture.wallStart = recording ? VIEW.parseWall(recording.start_wall) : null;
    } else if (state.answer) {
      picture = historyPicture(state.answer);
    }
    if (!picture) return null;
    picture.wall = view.wall ? picture.wallStart : null;
    const told = !view.live && state.available ? (state.answer || {}).units : (live.settings() || {}).units;
    // Each channel's units through the span, one after each change of
    // meaning in it; the axis speaks those in force at the span's end.
    if (!picture.unitsThrough) picture.unitsThrough = VIEW.channelUnits(told).map((unit) => [unit]);
    const latest = picture.unitsThrough.map((units) => units[units.length - 1]);
    picture.valueUnit = VIEW.axisUnit(latest, picture.channels.map((columns) => columns.length > 0));
    let range = view.fit ? fitted(picture.channels) : null;
    if (!range) range = fullScales();
    if (!(range.plus > range.minus)) range.plus = range.minus + 1000;
    return { ...picture, ...range };
  }

  function draw() {
    const picture = currentPicture();
    state.picture = picture;
    showControls();
    showKeyAndNote(picture);
    if (!picture) return;
    CHART_DRAWING.draw(parts, picture);
    const unit = picture.valueUnit ? picture.valueUnit.unit : 'mV';
    if ($('value-unit').textContent !== unit) $('value-unit').textContent = unit;
    showCaption(picture);
    showCsvLink(picture);
    showReadout();
  }

  // Which colour is which channel, for those the chart shows; a chart with
  // nothing to show says why, or what it waits for.
  function showKeyAndNote(picture) {
    const shown = [0, 1].map((channel) => Boolean(picture && picture.channels[channel].length > 0));
    shown.forEach((on, channel) => hide(`key-${channel}`, !on));
    hide('chart-key', !shown.some(Boolean));
    const reviewed = state.available && !view.live && shownRecording();
    let note = '';
    if (!shown.some(Boolean)) note = !reviewed ? live.emptyText() : state.answer ? 'No records in this span.' : '';
    if ($('chart-note').textContent !== note) $('chart-note').textContent = note;
    hide('chart-note', !note);
  }

  // Touches the page only for a change: the chart is drawn at every frame.
  function hide(id, hidden) {
    if ($(id).hidden !== hidden) $(id).hidden = hidden;
  }

  // "30 s", "2.5 min": a span across the chart.
  const spanText = (seconds) => (seconds < 60 ? `${seconds} s` : `${seconds / 60} min`);

  function showCaption(picture) {
    const form = picture.wall ? 'wall-clock time' : 'elapsed time';
    const what = view.live || !state.available ? `The newest scans, ${spanText(picture.to - picture.from)} across` :
      state.lab ? `${state.files[view.file].name}, ${state.answer.records} records from ` +
      `${VIEW.elapsedText(picture.from)} to ${VIEW.elapsedText(picture.to)} after its first scan in the window` :
      `Recording ${state.answer.recording}, ${state.answer.records} records from ` +
      `${VIEW.elapsedText(picture.from)} to ${VIEW.elapsedText(picture.to)}`;
    const readings = picture.valueUnit ? picture.valueUnit.unit : 'millivolts';
    const changed = (picture.changes || []).length > 0 ?
      ' from the last change of meaning on (a line in the channel\'s colour, with its new unit)' : '';
    $('chart-caption').textContent = `${what}; time as ${form}, readings in ${readings}${changed}; ` +
      'dotted lines are marks, red bars alarms on.';
  }

  function showCsvLink(picture) {
    const link = $('csv-link');
    const recording = view.live ? ongoing() : shownRecording();
    link.hidden = !state.available || !recording;
    if (link.hidden) return;
    if (state.lab) {
      const recorder = state.files[view.file];
      const from = recorder.origin + Math.max(recording.start, picture.from);
      const to = recorder.origin + Math.min(recording.end, picture.to);
      link.href = `/history.csv?${new URLSearchParams({ host: recorder.host, file: recorder.file,
        from: from.toFixed(3), to: to.toFixed(3) })}`;
      return;
    }
    const q = new URLSearchParams({ file: String(view.file), recording: String(recording.number),
      from: String(Math.max(0, picture.from)), to: String(picture.to) });
    link.href = `/history.csv?${q}`;
  }

  // --- The readout under the pointer ----------------------------------------

  function showReadout() {
    const picture = state.picture;
    const x = state.cursor;
    const cursor = $('cursor');
    cursor.hidden = x === null || !picture;
    if (cursor.hidden) {
      ['hover-time', 'hover-wall', 'hover-0', 'hover-1'].forEach((id) => { $(id).textContent = ''; });
      return;
    }
    const at = nearestColumn(picture, x);
    cursor.style.left = `${((at + 0.5) / COLUMNS) * 100}%`;
    // Both sides of a change of meaning may lie under one pixel column.
    const under = [0, 1].map((channel) => picture.channels[channel].filter((c) => c.x === at));
    const known = under.flat().filter((c) => isNumber(c.tFirst) && isNumber(c.tLast));
    let time;
    if (known.length > 0) {
      const first = Math.min(...known.map((c) => c.tFirst));
      const last = Math.max(...known.map((c) => c.tLast));
      const text = first === last ? `${first.toFixed(2)} s` : `${first.toFixed(2)} to ${last.toFixed(2)} s`;
      time = { at: first, text };
    } else {
      const t = picture.from + ((at + 0.5) / COLUMNS) * (picture.to - picture.from);
      time = { at: t, text: `about ${t.toFixed(2)} s` };
    }
    // The notes of the marks within two columns of the pointer follow the time.
    const span = picture.to - picture.from;
    const notes = picture.marks.filter((m) => m.note &&
      Math.abs(((m.t - picture.from) / span) * COLUMNS - (at + 0.5)) <= 2);
    $('hover-time').textContent = `${time.text} (${VIEW.elapsedText(time.at)})` +
      notes.map((m) => ` \u2014 mark ${m.label}: ${m.note}`).join('');
    $('hover-wall').textContent = picture.wallStart ? VIEW.wallText(picture.wallStart, time.at) : '';
    under.forEach((columns, channel) => {
      const readings = columns.map((column) => readingText(column, picture.unitsThrough[channel][column.meaning || 0]));
      $(`hover-${channel}`).textContent = readings.length > 0 ? `channel ${channel}: ${readings.join(', then ')}` : '';
    });
  }

  // A column's readings in the meaning in force for it, with its unit.
  function readingText(column, unit) {
    const values = shownRange(column, unit);
    const range = values.length === 1 ? values[0] : `${values[0]} to ${values[values.length - 1]}`;
    // An overload alone has no number to name a unit for.
    return isNumber(column.low) ? `${range} ${unit.unit}` : range;
  }

  // A column's lowest and highest reading as the unit shows them, lowest
  // first; an overload as OL of its shown sign.
  function shownRange(column, unit) {
    const valueText = unit.plain ? millivoltText : (value) => value.toFixed(3);
    const over = column.overloads || { above: false, below: false };
    const rising = unit.shown(1) >= unit.shown(0);
    const readings = column.low === column.high ? [column.low] : [column.low, column.high];
    const shown = readings.filter(isNumber).map((mv) => ({ value: unit.shown(mv), text: '' }));
    if (over.above) shown.push({ value: rising ? Infinity : -Infinity, text: VIEW.overloadText('above', unit) });
    if (over.below) shown.push({ value: rising ? -Infinity : Infinity, text: VIEW.overloadText('below', unit) });
    return shown.sort((a, b) => a.value - b.value).map((v) => v.text || valueText(v.value));
  }

  // The column nearest to x that holds records, within SNAP_COLUMNS, so
  // that a pointer near a lone record reads it; else x itself.
  function nearestColumn(picture, x) {
    let best = x;
    let distance = SNAP_COLUMNS + 1;
    for (const columns of picture.channels) {
      for (const column of columns) {
        const d = Math.abs(column.x - x);
        if (d < distance) [best, distance] = [column.x, d];
      }
    }
    return best;
  }

  const columnAt = (event) => {
    const box = parts.chart.getBoundingClientRect();
    return Math.min(COLUMNS - 1, Math.max(0, Math.floor(((event.clientX - box.left) / box.width) * COLUMNS)));
  };

  // --- Changing the view ------------------------------------------------------

  // The span shown now and the recording's, in seconds.
  function spans() {
    const picture = state.picture;
    if (!picture) return null;
    let first = 0;
    let last = picture.to;
    if (!view.live && state.answer) [first, last] = state.answer.span;
    else if (ongoing()) last = Math.max(picture.to, ongoing().end);
    return { shown: { from: picture.from, to: picture.to }, first, last };
  }

  function showSpan(span) {
    view.live = false;
    view.from = span.from;
    view.to = span.to;
    askHistory();
  }

  function zoom(factor, anchor = 0.5) {
    const s = spans();
    if (s) showSpan(VIEW.zoomSpan(s.shown, factor, anchor, s.first, s.last));
  }

  function pan(pages) {
    const s = spans();
    if (s) showSpan(VIEW.panSpan(s.shown, pages, s.first, s.last));
  }

  function goTo(edge) {
    const s = spans();
    if (!s) return;
    const width = s.shown.to - s.shown.from;
    showSpan(edge === 'start' ? VIEW.clampSpan(s.first, s.first + width, s.first, s.last) :
      VIEW.clampSpan(s.last - width, s.last, s.first, s.last));
  }

  function whole() {
    view.live = false;
    view.from = view.to = null;
    askHistory();
  }

  function follow(on) {
    if (on && !canFollow()) return;
    view.live = on;
    if (on) {
      view.recording = ongoing().number;
      view.from = view.to = null;
      askHistory();
    } else {
      const s = spans();
      if (s) showSpan(s.shown);
    }
  }

  function chooseRecording(number) {
    if (!recordingsOf(view.file).some((r) => r.number === number)) return;
    view.recording = number;
    state.answer = null;
    if (view.live && !(ongoing() && ongoing().number === number)) view.live = false;
    whole();
  }

  function stepRecording(step) {
    const all = recordingsOf(view.file);
    const at = all.indexOf(shownRecording());
    if (at + step >= 0 && at + step < all.length) chooseRecording(all[at + step].number);
  }

  // The span moved so that the next mark after (1) or before (-1) the
  // cursor is at its middle, the cursor on it.
  function goToMark(direction) {
    const picture = state.picture;
    if (!picture || view.live || !state.answer) return;
    const x = state.cursor === null ? COLUMNS / 2 : state.cursor;
    const at = picture.from + ((x + 0.5) / COLUMNS) * (picture.to - picture.from);
    const width = (picture.to - picture.from) / COLUMNS;
    const marks = picture.marks.map((m) => m.t).filter((t) => direction * (t - at) > width / 2);
    if (marks.length === 0) return;
    const t = direction > 0 ? Math.min(...marks) : Math.max(...marks);
    const span = picture.to - picture.from;
    state.cursor = COLUMNS / 2;
    showSpan(VIEW.clampSpan(t - span / 2, t + span / 2, state.answer.span[0], state.answer.span[1]));
  }

  function moveCursor(step) {
    state.cursor = Math.min(COLUMNS - 1, Math.max(0, (state.cursor === null ? COLUMNS / 2 : state.cursor) + step));
    showReadout();
  }

  function toggle(name) {
    view[name] = !view[name];
    remember();
    draw();
  }

  // --- Input ------------------------------------------------------------------

  function onPointerDown(event) {
    if (event.button !== 0) return;
    state.drag = { from: columnAt(event), pointer: event.pointerId };
    parts.chart.setPointerCapture(event.pointerId);
  }

  function onPointerMove(event) {
    state.cursor = columnAt(event);
    showReadout();
    const band = $('drag-band');
    if (!state.drag) return;
    const [low, high] = [state.drag.from, state.cursor].sort((a, b) => a - b);
    band.hidden = high - low < SHORTEST_DRAG;
    band.style.left = `${(low / COLUMNS) * 100}%`;
    band.style.width = `${((high - low + 1) / COLUMNS) * 100}%`;
  }

  function onPointerUp(event) {
    const drag = state.drag;
    state.drag = null;
    $('drag-band').hidden = true;
    if (!drag || !state.picture) return;
    const [low, high] = [drag.from, columnAt(event)].sort((a, b) => a - b);
    if (high - low < SHORTEST_DRAG) return;
    const { from, to } = state.picture;
    const at = (x) => from + (x / COLUMNS) * (to - from);
    const s = spans();
    showSpan(VIEW.clampSpan(at(low), at(high + 1), s.first, s.last));
  }

  function onWheel(event) {
    if (!state.available || !state.picture) return;
    event.preventDefault();
    const box = parts.chart.getBoundingClientRect();
    zoom(event.deltaY < 0 ? 1 / WHEEL_STEP : WHEEL_STEP, (event.clientX - box.left) / box.width);
  }

  // The viewer's keys, where the page has their like.
  const KEYS = {
    ArrowLeft: () => moveCursor(-1),
    ArrowRight: () => moveCursor(1),
    PageUp: () => pan(-1),
    PageDown: () => pan(1),
    Home: () => goTo('start'),
    End: () => goTo('end'),
    '+': () => zoom(1 / ZOOM_STEP),
    '=': () => zoom(1 / ZOOM_STEP),
    '-': () => zoom(ZOOM_STEP),
    a: () => toggle('fit'),
    w: () => toggle('wall'),
    ']': () => goToMark(1),
    '[': () => goToMark(-1),
    n: () => stepRecording(1),
    b: () => stepRecording(-1),
    l: () => follow(!view.live),
  };

  function onKey(event) {
    if (event.altKey || event.metaKey || !state.available) return;
    if (event.target.closest && event.target.closest('select, input, textarea')) return;
    let name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    if (event.ctrlKey) name = { ArrowLeft: 'PageUp', ArrowRight: 'PageDown' }[event.key];
    const act = KEYS[name];
    if (!act) return;
    event.preventDefault();
    act();
  }

  function wire() {
    parts.chart.addEventListener('pointerdown', onPointerDown);
    parts.chart.addEventListener('pointermove', onPointerMove);
    parts.chart.addEventListener('pointerup', onPointerUp);
    parts.chart.addEventListener('pointercancel', () => { state.drag = null; $('drag-band').hidden = true; });
    parts.chart.addEventListener('pointerleave', () => {
      if (state.drag) return;
      state.cursor = null;
      showReadout();
    });
    parts.chart.addEventListener('wheel', onWheel, { passive: false });
    document.addEventListener('keydown', onKey);
    $('zoom-in').addEventListener('click', () => zoom(1 / ZOOM_STEP));
    $('zoom-out').addEventListener('click', () => zoom(ZOOM_STEP));
    $('earlier').addEventListener('click', () => pan(-1));
    $('later').addEventListener('click', () => pan(1));
    $('to-start').addEventListener('click', () => goTo('start'));
    $('whole').addEventListener('click', whole);
    $('live-button').addEventListener('click', () => follow(!view.live));
    $('fit-button').addEventListener('click', () => toggle('fit'));
    $('wall-button').addEventListener('click', () => toggle('wall'));
    $('recording-select').addEventListener('change', (e) => chooseRecording(Number(e.target.value)));
    $('file-select').addEventListener('change', (e) => {
      view.file = Number(e.target.value);
      view.recording = null;
      state.answer = null;
      if (view.live && !canFollow()) view.live = false;
      whole();
    });
    new ResizeObserver(() => draw()).observe(parts.chart);
  }

  // A time in Unix seconds as the events file writes a wall time, in UTC.
  function unixWallText(seconds) {
    const text = new Date(Math.round(seconds * 100) * 10).toISOString();
    return `${text.slice(0, 22)}+00:00`;
  }

  wire();

  return {
    draw,
    // The program's recording heard of: a new one is looked up.
    programChanged() {
      const heard = live.recording();
      const key = heard ? `${heard.run} ${heard.number}` : '';
      if (key === state.liveRecording) return;
      const followedBefore = view.live;
      state.liveRecording = key;
      if (followedBefore && heard) view.recording = null;
      loadRecordings();
    },
    // The view's wall-clock choice, for the live part's time text.
    wall: () => view.wall,
    // The lab's recorders, from /recorders, as the files to choose from,
    // each one recording over its scans in the window; `chosen` the one
    // shown, or -1 for none.
    showRecorders(recorders, chosen) {
      const before = state.lab ? state.files[view.file] : null;
      const after = recorders[chosen];
      const changed = !before || !after || before.host !== after.host || before.file !== after.file;
      state.lab = true;
      state.available = true;
      state.files = recorders.map((r, i) => {
        // The recorder shown keeps its time's origin, so that the span shown
        // stays where it is as the window moves on.
        const origin = i === chosen && !changed ? before.origin : r.first_scan;
        return {
          name: `${r.host} ${r.file}`, host: r.host, file: r.file, origin,
          recordings: [{ number: 1, start: r.first_scan - origin, end: r.last_scan - origin, records: r.scans,
            start_wall: unixWallText(origin), ongoing: false }],
        };
      });
      view.file = chosen < 0 ? 0 : chosen;
      view.live = false;
      if (chosen < 0) {
        state.answer = null;
        state.files = [];
        draw();
        return;
      }
      if (changed) {
        view.recording = 1;
        view.from = view.to = null;
        state.answer = null;
        if (!new URLSearchParams(location.search).has('time')) view.wall = true;
      }
      showControls();
      askHistory();
    },
    showWhere,
  };
};
