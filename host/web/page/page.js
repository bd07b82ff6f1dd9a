'use strict';

// The live page: what /status says once, then every scan from /events as it
// comes, drawn as the recorder draws its chart.
(() => {
  // The chart's colours: palette entries of 6 bits per component.
  const colour = (red, green, blue) => `rgb(${[red, green, blue].map((c) => Math.round((c * 255) / 63)).join(',')})`;
  const BLACK = colour(0, 0, 0);
  const AXIS_GREEN = colour(0, 42, 0);
  const GRID_WHITE = colour(63, 63, 63);
  const TRACE = [colour(21, 63, 21), colour(21, 63, 63)];

  // The chart's pixel geometry: rows 0 to 399 for the traces, the time axis
  // on row 400, one column per time slice.
  const COLUMNS = 640;
  const BOTTOM_ROW = 399;
  const AXIS_ROW = 400;
  const SHOWN_SECONDS = 300;
  const COLUMN_SECONDS = SHOWN_SECONDS / COLUMNS;
  const TIME_GRID_SECONDS = 10;

  const STATUS_EVERY_MS = 2000;
  const STALE_AFTER_MS = 20000;
  const RETRY_FIRST_MS = 1000;
  const RETRY_LAST_MS = 10000;

  const $ = (id) => document.getElementById(id);
  const show = (id, text) => {
    const element = $(id);
    if (element.textContent !== text) element.textContent = text;
  };

  const page = {
    program: '',
    settings: null,
    lastId: 0,
    lastElapsed: -Infinity,
    lastMessageAt: 0,
    latest: null, // the newest scan not yet shown
    source: null,
    retryMs: RETRY_FIRST_MS,
    retryTimer: 0,
    statusTimer: 0,
    drawPending: false,
  };

  // What the page shows from a /status answer.
  function fromStatus(status) {
    const settings = status.settings || {};
    const file = status.data_file || null;
    return {
      program: status.program || '',
      version: status.version || '',
      state: status.state || 'unknown',
      settings: {
        channels: settings.channels || [false, false],
        interval: settings.plot_interval,
        averaging: settings.averaging_count,
        plusFullScale: settings.positive_full_scale,
        minusFullScale: settings.negative_full_scale,
        verticalIndex: settings.vertical_index,
      },
      fileName: file && file.name,
      fileBytes: file && file.bytes,
      scans: status.scans || 0,
      missed: status.missed_scans || 0,
      latest: status.latest || null,
      meter: status.meter || null,
    };
  }

  const millivoltText = (mv) => (typeof mv === 'number' ? mv.toFixed(3) : '–');
  const sizeText = (bytes) => `${Number(bytes).toLocaleString('en')} bytes`;

  function elapsedText(seconds) {
    const whole = Math.floor(seconds);
    const h = Math.floor(whole / 3600);
    const m = Math.floor((whole % 3600) / 60);
    const s = (seconds - h * 3600 - m * 60).toFixed(2).padStart(5, '0');
    return `${h}:${String(m).padStart(2, '0')}:${s}`;
  }

  function channelsText(channels) {
    const on = [0, 1].filter((channel) => channels[channel]);
    return on.length ? on.join(' and ') : 'none';
  }

  function showStatus(view) {
    if (view.program && view.program !== page.program) {
      page.program = view.program;
      document.body.classList.toggle('voltmon', view.program === 'voltmon');
      document.title = `${view.program} live`;
      show('program', view.program);
    }
    show('version', view.version);
    show('state', view.state);
    page.settings = view.settings;
    const s = view.settings;
    show('setting-channels', channelsText(s.channels));
    show('setting-interval', typeof s.interval === 'number' ? `${Number(s.interval.toPrecision(7))} s` : '–');
    show('setting-averaging', s.averaging === undefined ? '–' : String(s.averaging));
    show('setting-plus-full-scale', typeof s.plusFullScale === 'number' ? `${millivoltText(s.plusFullScale * 1000)} mV` : '–');
    show('setting-minus-full-scale', typeof s.minusFullScale === 'number' ? `${millivoltText(s.minusFullScale * 1000)} mV` : '–');
    show('file-name', view.fileName || 'none');
    show('file-size', view.fileName ? sizeText(view.fileBytes || 0) : '–');
    $('file-link').hidden = !view.fileName;
    show('missed', String(view.missed));
    if (view.meter) showMeter(view.meter);
    // The stream is newer than a status answer, except before its first scan.
    if (page.lastId === 0 && view.latest) {
      show('scans', String(view.scans));
      showReadings(view.latest);
    }
    scheduleDraw();
  }

  function showReadings(scan) {
    const channels = page.settings ? page.settings.channels : [true, true];
    [0, 1].forEach((channel) => {
      const mv = scan.millivolts ? scan.millivolts[channel] : null;
      show(`reading-${channel}`, typeof mv === 'number' ? millivoltText(mv) : channels[channel] ? '–' : 'off');
    });
    if (typeof scan.elapsed === 'number') show('elapsed', elapsedText(scan.elapsed));
  }

  function showMeter(meter) {
    show('readings-total', String(meter.readings || 0));
    [0, 1].forEach((channel) => {
      const mine = meter.channel === channel;
      const mv = (volts) => (mine && typeof volts === 'number' ? millivoltText(volts * 1000) : '–');
      show(`reading-${channel}`, mv(meter.volts));
      show(`minimum-${channel}`, mv(meter.minimum_volts));
      show(`maximum-${channel}`, mv(meter.maximum_volts));
      show(`spread-${channel}`, mv(meter.spread_volts));
    });
  }

  // The traces, one entry per time slice of COLUMN_SECONDS: the first, lowest,
  // highest and last reading of each channel in it, so a fast recording
  // costs no more to draw than a slow one.
  const trace = {
    columns: new Map(),
    newest: 0,
    clear() {
      this.columns.clear();
      this.newest = 0;
    },
    add(elapsed, millivolts) {
      const column = Math.floor(elapsed / COLUMN_SECONDS);
      let slice = this.columns.get(column);
      if (!slice) {
        slice = { first: millivolts.slice(), low: millivolts.slice(), high: millivolts.slice(), last: millivolts };
        this.columns.set(column, slice);
      }
      millivolts.forEach((mv, channel) => {
        if (typeof mv !== 'number') return;
        if (typeof slice.first[channel] !== 'number') slice.first[channel] = mv;
        slice.low[channel] = Math.min(slice.low[channel] ?? mv, mv);
        slice.high[channel] = Math.max(slice.high[channel] ?? mv, mv);
      });
      slice.last = millivolts;
      this.newest = Math.max(this.newest, column);
      // Map keys keep their order of insertion, which is the order of time.
      for (const old of this.columns.keys()) {
        if (old > this.newest - COLUMNS) break;
        this.columns.delete(old);
      }
    },
  };

  // Rounds half to even, as the recorder does for its grid steps.
  function roundHalfEven(value) {
    const down = Math.floor(value);
    const rest = value - down;
    if (rest !== 0.5) return Math.round(value);
    return down % 2 === 0 ? down : down + 1;
  }

  function verticalGridStep(s) {
    const range = Math.abs(s.plusFullScale - s.minusFullScale);
    if (!(range > 0) || !(s.verticalIndex > 0)) return BOTTOM_ROW;
    const step = roundHalfEven(BOTTOM_ROW / (range / s.verticalIndex));
    return Number.isFinite(step) ? Math.min(BOTTOM_ROW, Math.max(1, step)) : BOTTOM_ROW;
  }

  function drawChart() {
    const canvas = $('chart');
    const g = canvas.getContext && canvas.getContext('2d');
    if (!g) return;
    const s = page.settings || {};
    const plus = typeof s.plusFullScale === 'number' ? s.plusFullScale * 1000 : 5000;
    const minus = typeof s.minusFullScale === 'number' ? s.minusFullScale * 1000 : -5000;
    const span = plus > minus ? plus - minus : 1000;
    const rowOf = (mv) => Math.min(BOTTOM_ROW, Math.max(0, Math.round(((plus - mv) / span) * BOTTOM_ROW))) + 0.5;
    const xOf = (column) => COLUMNS - 1 - (trace.newest - column);

    g.fillStyle = BLACK;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.fillStyle = AXIS_GREEN;
    g.fillRect(0, 0, 1, AXIS_ROW + 1);
    g.fillRect(1, AXIS_ROW, COLUMNS - 1, 1);

    // Grid dots every vertical index from the plus full scale down, and every
    // TIME_GRID_SECONDS of recording time, moving left with the traces.
    g.fillStyle = GRID_WHITE;
    const step = verticalGridStep({ ...s, plusFullScale: plus / 1000, minusFullScale: minus / 1000 });
    show('chart-caption', `The last ${SHOWN_SECONDS / 60} minutes, newest at the right; grid dots every ` +
      `${TIME_GRID_SECONDS} s across and every ${millivoltText((span * step) / BOTTOM_ROW)} mV up.`);
    const oldestSeconds = (trace.newest - COLUMNS + 1) * COLUMN_SECONDS;
    for (let t = Math.ceil(oldestSeconds / TIME_GRID_SECONDS) * TIME_GRID_SECONDS; ; t += TIME_GRID_SECONDS) {
      const x = xOf(Math.floor(t / COLUMN_SECONDS + 1e-9));
      if (x >= COLUMNS) break;
      if (x < 0) continue;
      for (let y = 0; y <= BOTTOM_ROW; y += step) g.fillRect(x, y, 1, 1);
      g.fillRect(x - 1, AXIS_ROW, 3, 1);
    }
    for (let y = 0; y <= BOTTOM_ROW; y += step) g.fillRect(0, y - 1, 1, 3);

    g.lineWidth = 1;
    [0, 1].forEach((channel) => {
      g.strokeStyle = TRACE[channel];
      g.beginPath();
      let drawing = false;
      for (const [column, slice] of trace.columns) {
        const x = xOf(column) + 0.5;
        if (typeof slice.last[channel] !== 'number') {
          drawing = false;
          continue;
        }
        const first = rowOf(slice.first[channel]);
        if (drawing) g.lineTo(x, first);
        else g.moveTo(x, first);
        g.lineTo(x, rowOf(slice.high[channel]));
        g.lineTo(x, rowOf(slice.low[channel]));
        g.lineTo(x, rowOf(slice.last[channel]));
        drawing = true;
      }
      g.stroke();
    });
  }

  function draw() {
    page.drawPending = false;
    if (page.latest) {
      show('scans', String(page.latest.id));
      showReadings(page.latest);
      page.latest = null;
    }
    drawChart();
  }

  function scheduleDraw() {
    if (page.drawPending) return;
    page.drawPending = true;
    requestAnimationFrame(draw);
  }

  // A recording begun afresh: in this program, or in the program restarted.
  function startOver() {
    page.lastId = 0;
    page.lastElapsed = -Infinity;
    trace.clear();
  }

  function onScan(event) {
    const id = Number(event.lastEventId);
    const scan = JSON.parse(event.data);
    page.lastMessageAt = Date.now();
    if (!(id > 0)) return;
    if (id <= page.lastId || scan.elapsed < page.lastElapsed) startOver();
    page.lastId = id;
    page.lastElapsed = scan.elapsed;
    page.latest = { ...scan, id };
    if (Array.isArray(scan.millivolts)) trace.add(scan.elapsed, scan.millivolts);
    scheduleDraw();
  }

  function onState(event) {
    page.lastMessageAt = Date.now();
    const change = JSON.parse(event.data);
    if (change.state) show('state', change.state);
    refreshStatus();
  }

  function onGap(event) {
    page.lastMessageAt = Date.now();
    const gap = JSON.parse(event.data);
    show('connection', `Live (${gap.skipped} scans skipped while away)`);
  }

  function showConnection(live) {
    $('connection').classList.toggle('live', live);
    show('connection', live ? 'Live' : 'Reconnecting…');
  }

  async function fetchStatus() {
    const answer = await fetch('/status', { cache: 'no-store' });
    if (!answer.ok) throw new Error(`status ${answer.status}`);
    return fromStatus(await answer.json());
  }

  // Keeps the slow-changing facts (file size, missed scans, settings) fresh,
  // and notices a stream that went quiet while the program goes on.
  async function refreshStatus() {
    clearTimeout(page.statusTimer);
    try {
      const view = await fetchStatus();
      showStatus(view);
      const quiet = Date.now() - page.lastMessageAt > STALE_AFTER_MS;
      if (page.source && quiet && view.state === 'recording' && view.scans > page.lastId) connect();
      return view;
    } catch (error) {
      return null;
    } finally {
      clearTimeout(page.statusTimer);
      page.statusTimer = setTimeout(refreshStatus, STATUS_EVERY_MS);
    }
  }

  // A stream (re)opened: a program that started again counts its scans from
  // 1, and must not be asked to resume after a scan it never had.
  async function onOpen() {
    showConnection(true);
    page.retryMs = RETRY_FIRST_MS;
    page.lastMessageAt = Date.now();
    const view = await refreshStatus();
    if (view && view.scans < page.lastId) {
      startOver();
      connect();
    }
  }

  function connect() {
    clearTimeout(page.retryTimer);
    if (page.source) page.source.close();
    const source = new EventSource('/events');
    page.source = source;
    source.addEventListener('open', onOpen);
    source.addEventListener('scan', onScan);
    source.addEventListener('state', onState);
    source.addEventListener('gap', onGap);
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

  refreshStatus().finally(connect);
})();
