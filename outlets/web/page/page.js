'use strict';

// The live page: what /status says, then every scan (or meter reading) from
// /events as it comes, drawn as the recorder draws its chart; the chart
// reviews any span of the recordings (review.js) where the server has them.
(() => {
  // The chart (CHART, from constants.js) shows a recording whole while it
  // is young, across the shortest live span that holds it, and the newest
  // SHOWN_SECONDS once it is older. The newest scans are kept in slices of
  // one column of the shortest span, which make up the columns of each.
  const COLUMNS = CHART.columns;
  const SHOWN_SECONDS = VIEW.LIVE_SPANS[VIEW.LIVE_SPANS.length - 1];
  const SLICE_SECONDS = VIEW.LIVE_SPANS[0] / COLUMNS;
  const SLICES_KEPT = SHOWN_SECONDS / SLICE_SECONDS;

  const STATUS_EVERY_MS = 2000;
  const STATUS_LIMIT_MS = 3000;
  const STALE_AFTER_MS = 5000;
  const RETRY_FIRST_MS = 1000;
  const RETRY_LAST_MS = 10000;

  const $ = (id) => document.getElementById(id);
  const show = (id, text) => {
    const element = $(id);
    if (element.textContent !== text) element.textContent = text;
  };

  const page = {
    program: '',
    state: '',
    settings: null,
    fileName: '',
    fileBytes: 0,
    newestId: 0, // the program's, as its status last said
    run: '', // the program start whose recording is shown
    recording: 0, // the number of the recording shown
    lastId: 0,
    lastElapsed: -Infinity,
    lastMessageAt: 0,
    meterStartedAt: 0,
    latest: null, // the newest scan or reading not yet shown
    source: null,
    retryMs: RETRY_FIRST_MS,
    retryTimer: 0,
    statusTimer: 0,
    drawPending: false,
    traceUnits: null, // the units of the live trace's newest scans
    marks: [], // { elapsed, number } of the recording shown, as heard
    alarms: new Map(), // each alarm heard of, by channel, kind and threshold: its last change
  };

  // What the page shows from a /status answer (also the data of a state event).
  function fromStatus(status) {
    const file = status.data_file || null;
    const reading = status.reading || null;
    return {
      program: status.program || '',
      version: status.version || '',
      state: stateText(status),
      run: status.run || '',
      recording: status.recording || 0, // recordings begun since the program started
      settings: reading ? meterSettings(reading) : recorderSettings(status.settings, status.clock_class, status.units),
      fileName: file ? file.name : '',
      fileBytes: file ? file.bytes : 0,
      scans: status.scans || 0,
      missed: status.missed || 0,
      latest: { id: status.scans || 0, elapsed: status.elapsed, millivolts: status.millivolts || [],
        overloads: status.overloads },
      reading,
      // The id of the stream's newest scan or meter reading.
      newestId: reading ? reading.number : status.scans || 0,
      host: status.host || '',
      board: status.board || '',
      ship: status.ship || null,
    };
  }

  // How a program that has ended came to its end, as its status names it.
  const END_CAUSES = { exit_key: 'exit key', break: 'break', signal: 'signal', fault: 'fault' };

  function stateText(status) {
    const state = status.state || 'unknown';
    const end = status.program_ended;
    if (state !== 'ended' || !end) return state;
    const cause = END_CAUSES[end.cause] || end.cause;
    return `ended (${end.message ? `${cause}: ${end.message}` : cause})`;
  }

  function recorderSettings(settings, clockClass, units) {
    if (!settings) return null;
    return {
      clockClass,
      units: units || null, // each channel's unit, when not the data file's millivolts
      channels: [0, 1].map((channel) => (settings.channels || []).includes(channel)),
      interval: settings.plot_interval,
      averaging: settings.averaging_count,
      plusFullScaleMv: settings.positive_full_scale_mv,
      minusFullScaleMv: settings.negative_full_scale_mv,
      verticalIndexMv: settings.vertical_index_mv,
    };
  }

  // The meter reads one channel, over -5 to +5 V or 0 to +5 V.
  function meterSettings(reading) {
    return {
      units: reading.units || null, // the channel's unit, when not millivolts
      channels: [reading.channel === 0, reading.channel === 1],
      averaging: reading.points_averaged,
      plusFullScaleMv: CHART.plusFullScaleMv,
      minusFullScaleMv: reading.bipolar ? CHART.minusFullScaleMv : 0,
      verticalIndexMv: CHART.verticalIndexMv,
    };
  }

  const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
  // Millivolts come with the data file's three decimals; the meter's volts
  // are the program's single-precision values, whose millivolts toFixed
  // rounds from the exact binary value, as the program does.
  const millivoltText = (mv) => (isNumber(mv) ? Math.fround(mv).toFixed(3) : '–');
  const millivoltsOf = (volts) => Math.fround(volts) * 1000;
  const fullScaleText = (mv) => (isNumber(mv) ? `${millivoltText(mv)} mV` : '–');
  const sizeText = (bytes) => `${Number(bytes).toLocaleString('en')} bytes`;

  function elapsedText(seconds) {
    const h = Math.floor(seconds / 3600);
    const m = Math.floor((seconds % 3600) / 60);
    const s = (seconds - h * 3600 - m * 60).toFixed(2).padStart(5, '0');
    return `${h}:${String(m).padStart(2, '0')}:${s}`;
  }

  function channelsText(channels) {
    const on = [0, 1].filter((channel) => channels[channel]);
    return on.length ? on.join(' and ') : 'none';
  }

  function showProgram(name, version) {
    if (name && name !== page.program) {
      page.program = name;
      document.body.classList.toggle('voltmon', name === 'voltmon');
      document.title = `${name} live`;
      if (name === 'chartrec' || name === 'voltmon') $('icon').href = `/${name}.svg`;
      show('program', name);
    }
    show('version', version);
  }

  function showSettings(s) {
    page.settings = s;
    show('setting-channels', s ? channelsText(s.channels) : '–');
    show('setting-interval', s && isNumber(s.interval) ? `${Number(s.interval.toPrecision(7))} s` : '–');
    show('setting-averaging', s && isNumber(s.averaging) ? String(s.averaging) : '–');
    show('setting-plus-full-scale', fullScaleText(s && s.plusFullScaleMv));
    show('setting-minus-full-scale', fullScaleText(s && s.minusFullScaleMv));
  }

  function showFile(name, bytes) {
    page.fileName = name;
    page.fileBytes = bytes;
    show('file-name', name || 'none');
    show('file-size', name ? sizeText(bytes) : '–');
    $('file-link').hidden = !name;
  }

  function showStatus(view) {
    page.newestId = view.newestId;
    const stateChanged = page.state !== view.state;
    page.state = view.state;
    showProgram(view.program, view.version);
    show('state', view.state);
    if (stateChanged && isLive()) showConnection(true);
    showSettings(view.settings);
    // A status older than the stream's newest scan has an older file size,
    // and perhaps older units.
    const current = view.newestId >= page.lastId;
    showFile(view.fileName, current ? view.fileBytes : page.fileBytes);
    if (current && view.settings) noticeUnits(view.settings.units, view.settings.channels);
    $('ship-fact').hidden = !view.ship;
    show('ship', VIEW.shipText(view.ship));
    show('missed', String(view.missed));
    show('missed-reason', view.missed > 0 ? VIEW.settleReason(view.settings, CHART.settleSeconds) : '');
    if (view.host || view.board) review.showWhere(view.host, view.board);
    // Before the stream's first scan, the status holds the newest one.
    if (page.lastId === 0) {
      if (view.reading) showMeter(view.reading);
      else if (view.scans > 0) showScan(view.latest);
    }
    // The meter keeps no recordings.
    if (page.program !== 'voltmon') review.programChanged();
    scheduleDraw();
  }

  // The readings table is in millivolts while every channel is; else each
  // reading carries its channel's unit (units as /status tells them).
  function readingTexts(units) {
    const shown = VIEW.channelUnits(units);
    const plain = shown.every((unit) => unit.plain);
    show('readings-caption', plain ? 'Latest readings in millivolts' : 'Latest readings');
    const text = (channel, mv, span) => {
      const unit = shown[channel];
      if (plain) return millivoltText(mv);
      if (unit.plain) return `${millivoltText(mv)} mV`;
      const value = span ? Math.abs(unit.shown(mv) - unit.shown(0)) : unit.shown(mv);
      return `${value.toFixed(3)} ${unit.unit}`;
    };
    return {
      reading: (channel, mv) => text(channel, mv, false),
      span: (channel, mv) => text(channel, mv, true),
      // An overload of no known side (a spread) is plain OL.
      overload: (channel, side) => (side ? VIEW.overloadText(side, shown[channel]) : 'OL'),
    };
  }

  function showScan(scan) {
    show('scans', String(scan.id));
    const texts = readingTexts(page.settings && page.settings.units);
    [0, 1].forEach((channel) => {
      const mv = scan.millivolts[channel];
      const on = page.settings ? page.settings.channels[channel] : true;
      // A recorded channel's null after the first scan is an overload.
      const overload = mv === null && scan.id > 0 ? texts.overload(channel, (scan.overloads || [])[channel]) : '–';
      const missing = on ? overload : 'off';
      show(`reading-${channel}`, isNumber(mv) ? texts.reading(channel, mv) : missing);
    });
    if (isNumber(scan.elapsed)) show('elapsed', elapsedText(scan.elapsed));
  }

  function showMeter(reading) {
    show('readings-total', String(reading.number));
    const texts = readingTexts(reading.units);
    [0, 1].forEach((channel) => {
      const mine = reading.channel === channel;
      // An overload's volts are null, its side told beside them.
      const mv = (volts, side, textOf = texts.reading) => {
        if (!mine) return '–';
        if (isNumber(volts)) return textOf(channel, millivoltsOf(volts));
        return volts === null ? texts.overload(channel, side) : '–';
      };
      show(`reading-${channel}`, mine ? mv(reading.volts, reading.overload) : 'off');
      show(`minimum-${channel}`, mv(reading.minimum_volts, reading.minimum_overload));
      show(`maximum-${channel}`, mv(reading.maximum_volts, reading.maximum_overload));
      show(`spread-${channel}`, mv(reading.spread_volts, null, texts.span));
    });
  }

  const trace = VIEW.liveTrace(SLICE_SECONDS, SLICES_KEPT);

  // The newest scans as the chart's picture (see chart_drawing.js): the
  // slices merged into the columns of the live span.
  function livePicture() {
    if (!page.settings && trace.size === 0) return null;
    const span = VIEW.liveSpan((trace.newest + 1) * SLICE_SECONDS);
    const slicesPerColumn = Math.round(span / VIEW.LIVE_SPANS[0]);
    const first = Math.max(0, Math.floor(trace.newest / slicesPerColumn) - COLUMNS + 1);
    const from = (first * span) / COLUMNS;
    const channels = trace.columns(first, slicesPerColumn);
    const marks = page.marks.map((m) => ({ t: m.elapsed, label: m.note ? `${m.number} ${m.note}` : String(m.number) }));
    const { changes, unitsThrough } = trace.meanings(first, slicesPerColumn, page.traceUnits);
    return { from, to: from + span, channels, marks, alarms: [], changes, unitsThrough };
  }

  // The alarms that are on, or none.
  function showAlarms() {
    const on = [...page.alarms.values()].filter((alarm) => alarm.active);
    show('alarms', on.length === 0 ? 'none on' : on.map((a) =>
      `channel ${a.channel} ${a.kind} ${millivoltText(a.threshold_mv)} mV`).join(', '));
  }

  function onMark(event) {
    heard();
    const mark = JSON.parse(event.data);
    // A stream tells the recording's marks again when it (re)opens.
    if (page.marks.some((m) => m.elapsed === mark.elapsed && m.number === mark.mark)) return;
    page.marks.push({ elapsed: mark.elapsed, number: mark.mark, note: mark.note || '' });
    const oldest = (trace.newest + 1) * SLICE_SECONDS - SHOWN_SECONDS;
    page.marks = page.marks.filter((m) => m.elapsed >= oldest);
    scheduleDraw();
  }

  function onAlarm(event) {
    heard();
    const alarm = JSON.parse(event.data);
    page.alarms.set(`${alarm.channel} ${alarm.kind} ${alarm.threshold_mv}`, alarm);
    showAlarms();
  }

  function draw() {
    page.drawPending = false;
    if (page.latest) {
      if (isNumber(page.latest.bytes)) showFile(page.fileName, page.latest.bytes);
      if (page.latest.volts !== undefined) showMeter(page.latest);
      else showScan(page.latest);
      page.latest = null;
    }
    review.draw();
  }

  function scheduleDraw() {
    if (page.drawPending) return;
    page.drawPending = true;
    requestAnimationFrame(draw);
  }

  // The units the stream's scans are in from now on ("units" of /status or
  // of a meter's reading) for the channels read: one whose unit differs
  // from the trace's has changed its meaning, and the trace is broken there.
  function noticeUnits(units, channelsRead) {
    const before = VIEW.channelUnits(page.traceUnits);
    const after = VIEW.channelUnits(units);
    if (trace.size > 0) {
      [0, 1].filter((channel) => channelsRead[channel] && before[channel].key !== after[channel].key)
        .forEach((channel) => trace.change(channel, page.traceUnits, units));
    }
    page.traceUnits = units || null;
  }

  // A recording begun afresh: in this program, or in the program restarted.
  function startOver() {
    page.lastId = 0;
    page.lastElapsed = -Infinity;
    page.meterStartedAt = performance.now();
    trace.clear();
    page.traceUnits = null;
    page.marks = [];
    page.alarms.clear();
    showAlarms();
  }

  // Takes the next scan or reading of the stream; an id that does not follow
  // on is a recording (or a program) that started again.
  function take(event, elapsedOf, millivoltsOf, overloadsOf) {
    heard();
    const id = Number(event.lastEventId);
    if (!(id > 0)) return;
    const data = JSON.parse(event.data);
    if (id <= page.lastId) startOver();
    const elapsed = elapsedOf(data);
    if (elapsed < page.lastElapsed) startOver();
    page.lastId = id;
    page.lastElapsed = elapsed;
    page.latest = { ...data, id };
    // A meter's reading tells the units of the channel it reads.
    if (data.volts !== undefined) noticeUnits(data.units, [data.channel === 0, data.channel === 1]);
    trace.add(elapsed, millivoltsOf(data), overloadsOf(data));
    scheduleDraw();
  }

  const onScan = (event) =>
    take(event, (scan) => scan.elapsed, (scan) => scan.millivolts, (scan) => scan.overloads || [null, null]);

  // The meter's readings carry no time: they are placed as they arrive.
  const onReading = (event) =>
    take(
      event,
      () => (performance.now() - page.meterStartedAt) / 1000,
      (reading) => {
        const millivolts = [null, null];
        // An overload's volts are null: no reading to draw but at its edge.
        millivolts[reading.channel] = isNumber(reading.volts) ? millivoltsOf(reading.volts) : null;
        return millivolts;
      },
      (reading) => {
        const sides = [null, null];
        sides[reading.channel] = reading.overload || null;
        return sides;
      },
    );

  // In the stream, a new recording's state comes before its first scan. A
  // stream that resumed in a program started again since goes on from the
  // old recording's last id, which tells nothing of the new one: it is asked
  // for afresh.
  function onState(event) {
    heard();
    const view = fromStatus(JSON.parse(event.data));
    const otherRun = page.run !== '' && view.run !== page.run;
    if (isNewRecording(view)) startOver();
    showStatus(view);
    if (otherRun) connect();
  }

  function isNewRecording(view) {
    const known = { run: page.run, recording: page.recording };
    page.run = view.run;
    page.recording = view.recording;
    return known.recording !== 0 && (view.run !== known.run || view.recording !== known.recording);
  }

  // Scans the program no longer holds; a page that has just opened asked
  // for more of them than it could have, and says nothing.
  function onGap(event) {
    heard();
    if (page.lastId === 0) return;
    const gap = JSON.parse(event.data);
    show('connection', `Live (${gap.skipped} scans skipped while away)`);
  }

  const isLive = () => $('connection').classList.contains('live');

  // Whatever comes through the stream shows that it is live.
  function heard() {
    page.lastMessageAt = Date.now();
    if (!isLive()) showConnection(true);
  }

  // Connected, the badge says whether there is anything live to follow: a
  // recording (or the meter's readings) or none, once it has ended.
  const recordsNow = () => page.state === 'recording' || page.state === 'paused' || page.state === '';

  function showConnection(live) {
    $('connection').classList.toggle('live', live);
    $('connection').classList.toggle('idle', live && !recordsNow());
    const idle = page.program === 'voltmon' ? 'Connected: not measuring' : 'Connected: not recording';
    show('connection', !live ? 'Reconnecting…' : recordsNow() ? 'Live' : idle);
  }

  async function fetchStatus() {
    // A network that drops packets answers nothing at all: give up in time.
    const answer = await fetch('/status', { cache: 'no-store', signal: AbortSignal.timeout(STATUS_LIMIT_MS) });
    if (!answer.ok) throw new Error(`status ${answer.status}`);
    return fromStatus(await answer.json());
  }

  // Keeps the slow-changing facts (missed scans, a file's size without new
  // scans) fresh, and notices a stream that went quiet while the program
  // goes on recording.
  async function refreshStatus() {
    clearTimeout(page.statusTimer);
    try {
      const view = await fetchStatus();
      // A new recording seen here may already have scans in the stream that
      // this page took for the old one's: they are asked for again.
      const restart = isNewRecording(view);
      if (restart) startOver();
      showStatus(view);
      const quiet = Date.now() - page.lastMessageAt > STALE_AFTER_MS;
      if (page.source && (restart || (quiet && view.newestId > page.lastId))) connect();
      // An open stream that misses nothing the program has is live.
      else if (page.source && page.source.readyState === EventSource.OPEN && view.newestId <= page.lastId) {
        if (!isLive()) showConnection(true);
      }
      return view;
    } catch (error) {
      showConnection(false);
      return null;
    } finally {
      clearTimeout(page.statusTimer);
      page.statusTimer = setTimeout(refreshStatus, STATUS_EVERY_MS);
    }
  }

  // A stream (re)opened: a program that started again counts its scans from
  // 1, and must not be asked to resume after a scan it never had. Scans the
  // stream brings while the status is on its way are newer than the status
  // and have settled the question already.
  async function onOpen() {
    showConnection(true);
    page.retryMs = RETRY_FIRST_MS;
    page.lastMessageAt = Date.now();
    const openedAfter = page.lastId;
    const view = await refreshStatus();
    if (view && page.lastId === openedAfter && view.newestId < openedAfter) {
      startOver();
      connect();
    }
  }

  // Where the stream starts: after the last scan this page has, or, for a
  // page that has none, early enough to fill the chart from the program's
  // latest scans. The meter's readings carry no time and start now.
  function streamUrl() {
    if (page.lastId > 0) return `/events?last-event-id=${page.lastId}`;
    const s = page.settings;
    if (page.program !== 'chartrec' || !s || !(s.interval > 0) || page.newestId === 0) return '/events';
    const backlog = Math.ceil(SHOWN_SECONDS / s.interval);
    return `/events?last-event-id=${Math.max(0, page.newestId - backlog)}`;
  }

  function connect() {
    clearTimeout(page.retryTimer);
    if (page.source) page.source.close();
    const source = new EventSource(streamUrl());
    page.source = source;
    source.addEventListener('open', onOpen);
    source.addEventListener('scan', onScan);
    source.addEventListener('reading', onReading);
    source.addEventListener('state', onState);
    source.addEventListener('gap', onGap);
    source.addEventListener('mark', onMark);
    source.addEventListener('alarm', onAlarm);
    source.addEventListener('error', () => {
      showConnection(false);
      // The browser retries a dropped stream by itself, but gives up on an
      // answer that is no stream (a refusal while the program restarts).
      if (source.readyState === EventSource.CLOSED) {
        page.retryTimer = setTimeout(connect, page.retryMs);
        page.retryMs = Math.min(RETRY_LAST_MS, page.retryMs * 2);
      }
    });
  }

  // What the live chart waits for while it has no scans.
  function emptyText() {
    if (document.body.classList.contains('lab')) return 'Choose a recorder above for its chart.';
    if (document.body.classList.contains('archive')) return 'No recordings in this file.';
    if (page.program === 'voltmon') return page.state === 'recording' ? 'Waiting for the first reading…' :
      'No readings: the meter shows them while it measures.';
    if (page.state === 'menu') return 'No recording yet: the chart starts with the next recording.';
    if (page.state === 'recording' || page.state === 'paused') return 'Waiting for the first scan…';
    if (page.state.startsWith('ended')) return 'The program has ended.';
    return 'Waiting for the program…';
  }

  const review = makeReview({
    picture: livePicture,
    emptyText,
    settings: () => page.settings,
    // The recording the program writes now, if any.
    recording: () => (page.program === 'chartrec' && page.recording > 0 && ['recording', 'paused'].includes(page.state) ?
      { run: page.run, number: page.recording } : null),
  });

  // A server with no program behind it (the viewer's) shows what its files
  // hold, and has no stream.
  async function start() {
    const answer = await fetch('/status', { cache: 'no-store' }).catch(() => null);
    const told = answer && answer.ok ? await answer.json().catch(() => ({})) : {};
    if (told.live === false && told.store) {
      document.body.classList.add('archive', 'lab');
      showProgram(told.program || '', told.version || '');
      review.showWhere('', `recorders in ${told.store}`);
      startLab(review);
      return;
    }
    if (told.live === false) {
      document.body.classList.add('archive');
      showProgram(told.program || '', told.version || '');
      review.showWhere(told.host, told.board);
      review.programChanged();
      return;
    }
    refreshStatus().finally(connect);
  }

  page.meterStartedAt = performance.now();
  start();
})();
