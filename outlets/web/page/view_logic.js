'use strict';

// The review chart's arithmetic, apart from the page so that it can be
// tried alone: time and wall-clock text, axis ticks, zoom and pan, the
// view's state in the URL, and the columns of a /history answer.
const VIEW = (() => {
  const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);
  const pad = (number, width) => String(number).padStart(width, '0');

  // Elapsed seconds as h:mm:ss with the given decimals of a second.
  function elapsedText(seconds, decimals = 2) {
    const scale = 10 ** decimals;
    const total = Math.round(seconds * scale);
    const whole = Math.floor(total / scale);
    const h = Math.floor(whole / 3600);
    const m = Math.floor((whole % 3600) / 60);
    const s = pad(whole % 60, 2);
    const fraction = decimals > 0 ? `.${pad(total % scale, decimals)}` : '';
    return `${h}:${pad(m, 2)}:${s}${fraction}`;
  }

  // "2026-03-07T10:00:00.00+01:00": the events file's wall-clock form, as
  // local seconds since 1970 and that time's offset from UTC.
  const WALL_FORM = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{2})([+-])(\d{2}):(\d{2})$/;

  function parseWall(text) {
    const found = typeof text === 'string' && WALL_FORM.exec(text);
    if (!found) return null;
    const [year, month, day, hour, minute, second, hundredth] = found.slice(1, 8).map(Number);
    const offset = (Number(found[9]) * 60 + Number(found[10])) * (found[8] === '-' ? -1 : 1);
    const days = Date.UTC(year, month - 1, day) / 86400000;
    return { localSeconds: days * 86400 + hour * 3600 + minute * 60 + second + hundredth / 100, offsetMinutes: offset };
  }

  // The wall clock `seconds` after `start` (a parsed wall time), to the
  // hundredth, in the start's own offset: the recorder's clock, wherever
  // the page is read.
  function wallParts(start, seconds) {
    const hundredths = Math.round((start.localSeconds + seconds) * 100);
    const day = Math.floor(hundredths / 8640000);
    const ofDay = hundredths - day * 8640000;
    const date = new Date(day * 86400000);
    return {
      date: `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`,
      time: `${pad(Math.floor(ofDay / 360000), 2)}:${pad(Math.floor(ofDay / 6000) % 60, 2)}:` +
        `${pad(Math.floor(ofDay / 100) % 60, 2)}`,
      hundredths: pad(ofDay % 100, 2),
    };
  }

  function offsetText(minutes) {
    const size = Math.abs(minutes);
    return `${minutes < 0 ? '-' : '+'}${pad(Math.floor(size / 60), 2)}:${pad(size % 60, 2)}`;
  }

  function wallText(start, seconds) {
    const parts = wallParts(start, seconds);
    return `${parts.date}T${parts.time}.${parts.hundredths}${offsetText(start.offsetMinutes)}`;
  }

  // Tick steps: in seconds for elapsed time and the wall clock, in
  // millivolts (times any power of ten) for readings.
  const TIME_STEPS = [0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600,
    7200, 10800, 21600, 43200, 86400, 172800, 604800, 1209600, 2592000];

  function timeStep(span, most) {
    return TIME_STEPS.find((step) => span / step <= most) || TIME_STEPS[TIME_STEPS.length - 1];
  }

  function valueStep(span, most) {
    let decade = 10 ** Math.floor(Math.log10(span / most));
    for (;;) {
      for (const factor of [1, 2, 5]) if (span / (factor * decade) <= most) return factor * decade;
      decade *= 10;
    }
  }

  // Multiples of step from `low` to `high`, counted so that no sum drifts.
  function multiples(low, high, step) {
    const found = [];
    for (let k = Math.ceil(low / step - 1e-9); k * step <= high + step * 1e-9; k += 1) found.push(k * step);
    return found;
  }

  const decimalsOf = (step) => Math.max(0, Math.ceil(-Math.log10(step) - 1e-9));

  // Labelled ticks of the time axis over [from, to], at most `most` of them:
  // elapsed time, or the wall clock on its own round minutes and hours when
  // a start is given.
  function timeTicks(from, to, most, wallStart) {
    if (!(to > from) || !(most >= 1)) return [];
    const step = timeStep(to - from, most);
    const decimals = step < 1 ? decimalsOf(step) : 0;
    if (!wallStart) return multiples(from, to, step).map((t) => ({ t, label: elapsedText(t, decimals) }));
    const origin = wallStart.localSeconds;
    const days = to - from > 86400;
    return multiples(origin + from, origin + to, step).map((local) => {
      const parts = wallParts(wallStart, local - origin);
      const time = decimals > 0 ? `${parts.time}.${parts.hundredths.slice(0, decimals)}` : parts.time;
      const label = step >= 86400 ? parts.date : days ? `${parts.date.slice(5)} ${time.slice(0, 5)}` : time;
      return { t: local - origin, label };
    });
  }

  // Labelled ticks of the reading axis over [minus, plus] millivolts,
  // labelled in the unit given (one of channelUnits'), else in millivolts.
  function valueTicks(minus, plus, most, unit = null) {
    if (!(plus > minus) || !(most >= 1)) return [];
    const step = valueStep(plus - minus, most);
    const shown = unit ? unit.shown : (mv) => mv;
    const decimals = decimalsOf(Math.abs(shown(step) - shown(0)));
    return multiples(minus, plus, step).map((mv) => {
      const value = shown(mv);
      return { mv, label: (Math.abs(value) < 1e-12 ? 0 : value).toFixed(decimals) };
    });
  }

  // How a channel's recorded numbers are shown, from an answer's
  // {unit, per_recorded, offset}; none told, or the data file's own
  // millivolts told, is millivolts as recorded.
  function shownUnit(told) {
    if (!told || (told.unit === 'mV' && told.per_recorded === 1 && told.offset === 0)) {
      return { unit: 'mV', plain: true, shown: (mv) => mv, key: 'mV' };
    }
    return { unit: told.unit, plain: false, shown: (mv) => told.per_recorded * mv + told.offset,
      key: `${told.unit} ${told.per_recorded} ${told.offset}` };
  }

  // How each channel's recorded numbers are shown, from an answer's
  // "units" ({"0": {unit, per_recorded, offset}}); a channel it leaves out
  // is shown in the data file's millivolts.
  const channelUnits = (units) => [0, 1].map((channel) => shownUnit(units && units[channel]));

  // An overload on its chart side ("above" or "below") as a readout names
  // it: "OL" beyond the top of the shown range, "-OL" below its bottom, so
  // that a falling scaling turns the side over.
  function overloadText(side, unit) {
    const rising = !unit || unit.shown(1) >= unit.shown(0);
    return (side === 'below') === rising ? '-OL' : 'OL';
  }

  // An answer's changes of meaning for one channel, in order.
  const changesOf = (answer, channel) => (answer.meaning_changes || []).filter((c) => c.channel === channel);

  // Each channel's units through an answer's span: those at its start, then
  // the one after each of its changes of meaning ("meaning_changes"), in
  // the order of placedColumns' `meaning`.
  function unitsThroughSpan(answer) {
    const start = channelUnits(answer.units);
    return [0, 1].map((channel) => [start[channel], ...changesOf(answer, channel).map(shownUnit)]);
  }

  // The unit the reading axis is labelled in: that of the channels shown
  // when they share it, else millivolts (null).
  function axisUnit(units, shownChannels) {
    const shown = units.filter((_, channel) => shownChannels[channel]);
    if (shown.length === 0 || shown.some((u) => u.key !== shown[0].key) || shown[0].plain) return null;
    return shown[0];
  }

  // The shortest span a view may show: a few records' time at the data
  // file's hundredths of a second.
  const SHORTEST_SPAN = 0.5;

  // A span [from, to] kept inside [first, last] (a recording's span) and
  // no shorter than SHORTEST_SPAN where the recording is longer.
  function clampSpan(from, to, first, last) {
    let width = Math.min(Math.max(to - from, SHORTEST_SPAN), Math.max(last - first, 0));
    let start = Math.min(Math.max(from, first), last - width);
    if (!(width > 0)) {
      width = 0;
      start = first;
    }
    // The recording's own ends where sums of spans come within a rounding
    // of them, so that its first and last record stay in view.
    const near = (a, b) => Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(b));
    return { from: near(start, first) ? first : start, to: near(start + width, last) ? last : start + width };
  }

  // The span zoomed by `factor` (below 1 in, above 1 out) about the time at
  // `anchor` (0 the left edge, 1 the right).
  function zoomSpan(span, factor, anchor, first, last) {
    const at = span.from + (span.to - span.from) * anchor;
    const width = (span.to - span.from) * factor;
    return clampSpan(at - width * anchor, at - width * anchor + width, first, last);
  }

  // The span moved by `pages` of its own width, not past the recording.
  function panSpan(span, pages, first, last) {
    const shift = (span.to - span.from) * pages;
    return clampSpan(span.from + shift, span.to + shift, first, last);
  }

  // The view's state in the URL's query: which file and recording, the span
  // shown, whether it follows the newest scans, the time's form and the
  // vertical range. Values that make no sense are left out, as if not given.
  function viewFromQuery(search) {
    const q = new URLSearchParams(search);
    const whole = (name) => (/^\d+$/.test(q.get(name) || '') ? Number(q.get(name)) : null);
    const seconds = (name) => {
      const value = q.get(name) === null || q.get(name) === '' ? NaN : Number(q.get(name));
      return isNumber(value) && value >= 0 ? value : null;
    };
    const view = {
      file: whole('file') || 0,
      recording: whole('recording') || null,
      from: seconds('from'),
      to: seconds('to'),
      live: q.has('live') ? q.get('live') !== '0' : null,
      wall: q.get('time') === 'wall',
      fit: q.get('range') === 'fit',
    };
    if (view.from === null || view.to === null || !(view.to > view.from)) view.from = view.to = null;
    return view;
  }

  function queryOfView(view) {
    const q = new URLSearchParams();
    if (view.file) q.set('file', String(view.file));
    if (view.recording) q.set('recording', String(view.recording));
    if (!view.live && view.from !== null && view.to !== null) {
      q.set('from', String(Number(view.from.toFixed(3))));
      q.set('to', String(Number(view.to.toFixed(3))));
    }
    if (view.live !== null) q.set('live', view.live ? '1' : '0');
    if (view.wall) q.set('time', 'wall');
    if (view.fit) q.set('range', 'fit');
    const text = q.toString();
    return text ? `?${text}` : '';
  }

  // The lower and higher of two readings, either perhaps null (none known).
  const lower = (a, b) => (isNumber(a) && isNumber(b) ? Math.min(a, b) : isNumber(a) ? a : b);
  const higher = (a, b) => (isNumber(a) && isNumber(b) ? Math.max(a, b) : isNumber(a) ? a : b);

  // A column's overloads, from an answer's fifth member ("above", "below"
  // or "both"): its extremes that are overloads are null.
  function overloadsOf(side) {
    if (side !== 'above' && side !== 'below' && side !== 'both') return null;
    return { above: side !== 'below', below: side !== 'above' };
  }

  // Two columns' overloads as one, the first perhaps none.
  function mergedOverloads(known, more) {
    const before = known || { above: false, below: false };
    return { above: before.above || more.above, below: before.below || more.below };
  }

  // A /history answer's columns, per channel, placed on the chart's
  // `columns` pixel columns over [from, to]. A column that holds an
  // overload has `overloads` ({ above, below }) and, as low and high, the
  // readings known beside them, null where none is. Where a channel's
  // meaning changes within the span, each of its columns has `meaning`,
  // the number of changes before it, and the first one after a change
  // `afterChange`: the columns of two meanings are never merged.
  function placedColumns(answer, columns) {
    const placed = [[], []];
    const width = answer.to - answer.from;
    for (const channel of [0, 1]) {
      const changes = changesOf(answer, channel).map((c) => c.elapsed);
      for (const [tFirst, tLast, givenLow, givenHigh, side] of (answer.channels || {})[channel] || []) {
        const x = width > 0 ? Math.min(columns - 1, Math.max(0, Math.floor(((tFirst - answer.from) / width) * columns))) : 0;
        const overloads = overloadsOf(side);
        const low = lower(givenLow, givenHigh);
        const high = higher(givenLow, givenHigh);
        const meaning = changes.filter((t) => t <= tFirst).length;
        const before = placed[channel][placed[channel].length - 1];
        const changed = Boolean(before) && (before.meaning || 0) !== meaning;
        if (before && before.x === x && !changed) {
          before.low = lower(before.low, low);
          before.high = higher(before.high, high);
          before.tLast = tLast;
          if (overloads) before.overloads = mergedOverloads(before.overloads, overloads);
        } else {
          const column = overloads ? { x, low, high, tFirst, tLast, overloads } : { x, low, high, tFirst, tLast };
          if (changes.length > 0) column.meaning = meaning;
          if (changed) column.afterChange = true;
          placed[channel].push(column);
        }
      }
    }
    return placed;
  }

  // The live chart's newest scans, one entry per time slice of
  // `sliceSeconds`: the first, lowest, highest and last reading of each
  // channel in it and the sides of its overloads, so that a fast recording
  // costs no more to draw than a slow one; the newest `slicesKept` kept.
  // A change of meaning starts a slice of its own, and the slices of two
  // meanings are never merged.
  function liveTrace(sliceSeconds, slicesKept) {
    const slices = new Map(); // by a running number, in the order of time
    let added = 0;
    let current = null;
    let newest = 0;
    const heard = [0, 0]; // changes of meaning heard, per channel
    // { t, channel, before, after }: the units ("units" of /status) before
    // and after, t that of the channel's first scan after it, null till then.
    let changes = [];

    // sides: per channel "above" or "below" where the reading is an
    // overload (its millivolts null), as the stream tells it.
    function add(elapsed, millivolts, sides) {
      for (const change of changes) if (change.t === null) change.t = elapsed;
      const index = Math.floor(elapsed / sliceSeconds);
      if (!current || current.index !== index || current.heard.some((count, channel) => count !== heard[channel])) {
        current = { index, heard: [...heard], first: [], low: [], high: [], last: [], overloads: [], tFirst: elapsed,
          tLast: elapsed };
        slices.set((added += 1), current);
      }
      for (const channel of [0, 1]) {
        const over = overloadsOf(sides[channel]);
        if (over) current.overloads[channel] = mergedOverloads(current.overloads[channel], over);
        const mv = millivolts[channel];
        if (!isNumber(mv)) continue;
        if (!isNumber(current.first[channel])) current.first[channel] = mv;
        current.low[channel] = lower(current.low[channel], mv);
        current.high[channel] = higher(current.high[channel], mv);
        current.last[channel] = mv;
      }
      current.tLast = elapsed;
      newest = Math.max(newest, index);
      forgetOld();
    }

    function forgetOld() {
      const oldest = newest - slicesKept + 1;
      let forgot = false;
      // Map keys keep their order of insertion, which is the order of time.
      for (const [key, slice] of slices) {
        if (slice.index >= oldest) break;
        slices.delete(key);
        forgot = true;
      }
      if (forgot) changes = changes.filter((c) => c.t === null || c.t >= oldest * sliceSeconds);
    }

    // A channel's meaning changed: its scans from the next on are of the
    // units `after`, no longer of `before`.
    function change(channel, before, after) {
      heard[channel] += 1;
      changes.push({ t: null, channel, before, after });
    }

    // The changes of meaning from `from` on, each channel's in order.
    const changesFrom = (from, channel) => changes.filter((c) => c.channel === channel && c.t !== null && c.t >= from);

    // The slices as a picture's columns per channel, `perColumn` slices to
    // a chart column from column `first` on. A column that holds an
    // overload has `overloads` and, as low and high, the readings known
    // beside them, null where none is; where a channel's meaning changes
    // within them, `meaning` and `afterChange`, as placedColumns gives them.
    function columns(first, perColumn) {
      const from = first * perColumn * sliceSeconds;
      const placed = [[], []];
      for (const at of slices.values()) {
        const x = Math.floor(at.index / perColumn) - first;
        if (x < 0) continue;
        for (const channel of [0, 1]) {
          const over = at.overloads[channel];
          if (!isNumber(at.last[channel]) && !over) continue;
          const changed = changesFrom(from, channel);
          const meaning = changed.filter((c) => c.t <= at.tFirst).length;
          const column = placed[channel][placed[channel].length - 1];
          if (column && column.x === x && (column.meaning || 0) === meaning) {
            column.low = lower(column.low, at.low[channel]) ?? null;
            column.high = higher(column.high, at.high[channel]) ?? null;
            if (isNumber(at.last[channel])) column.last = at.last[channel];
            column.tLast = at.tLast;
            if (over) column.overloads = mergedOverloads(column.overloads, over);
          } else {
            const known = (value) => (isNumber(value) ? value : null);
            const added = { x, low: known(at.low[channel]), high: known(at.high[channel]), first: at.first[channel],
              last: at.last[channel], tFirst: at.tFirst, tLast: at.tLast };
            if (over) added.overloads = { ...over };
            if (changed.length > 0) added.meaning = meaning;
            if (column && (column.meaning || 0) !== meaning) added.afterChange = true;
            placed[channel].push(added);
          }
        }
      }
      return placed;
    }

    // The changes of meaning from column `first` on as a picture has them
    // ({ t, channel, label }), and each channel's units through them
    // (unitsThrough, as unitsThroughSpan gives them), `units` those told now.
    function meanings(first, perColumn, units) {
      const from = first * perColumn * sliceSeconds;
      const unitOf = (told, channel) => channelUnits(told)[channel];
      const unitsThrough = [0, 1].map((channel) => {
        // A change not yet followed by a scan has no columns of its own.
        const pending = changes.filter((c) => c.channel === channel && c.t === null);
        const changed = changesFrom(from, channel);
        const atStart = [...changed, ...pending].length > 0 ? [...changed, ...pending][0].before : units;
        return [unitOf(atStart, channel), ...changed.map((c) => unitOf(c.after, channel))];
      });
      const shown = changes.filter((c) => c.t !== null && c.t >= from);
      return {
        changes: shown.map((c) => ({ t: c.t, channel: c.channel, label: unitOf(c.after, c.channel).unit })),
        unitsThrough,
      };
    }

    return {
      add,
      change,
      columns,
      meanings,
      clear() {
        slices.clear();
        current = null;
        newest = 0;
        heard.fill(0);
        changes = [];
      },
      get size() { return slices.size; },
      get newest() { return newest; },
    };
  }

  // Why scans are missed when two channels are recorded faster than the
  // board allows: each scan waits one settle time after each channel
  // switch, so scans come no closer than two settle times. Empty when
  // that is not the cause.
  function settleReason(settings, settleSeconds) {
    if (!settings || !settings.channels || settings.channels.filter(Boolean).length < 2) return '';
    const settle = settleSeconds[settings.clockClass];
    if (!isNumber(settle) || !isNumber(settings.interval) || !(settings.interval < 2 * settle)) return '';
    return `two channels wait ${Number((2 * settle).toFixed(2))} s to settle each scan, ` +
      `longer than the ${Number(settings.interval.toPrecision(7))} s interval`;
  }

  // The live chart's spans across, shortest first: each a whole number of
  // the shortest, so that the slices of the shortest make up its columns.
  const LIVE_SPANS = [30, 60, 150, 300];

  // The live span that shows a recording `seconds` long whole, from its
  // start; past the longest, the longest, its newest scans at the right.
  function liveSpan(seconds) {
    return LIVE_SPANS.find((span) => seconds <= span) || LIVE_SPANS[LIVE_SPANS.length - 1];
  }

  // After this long without an answer, a store that does not answer is
  // told as such; shorter outages are retried unseen.
  const STORE_QUIET_SECONDS = 30;

  // What the page says of the shipper to a store: how far behind it is, and
  // whether the store has stopped answering. Empty without a shipper.
  function shipText(ship) {
    if (!ship) return '';
    const behind = `${ship.lag_records} record${ship.lag_records === 1 ? '' : 's'} to ship`;
    if (ship.unanswered_seconds >= STORE_QUIET_SECONDS) {
      const error = ship.last_error ? ` (${ship.last_error})` : '';
      return `the store has not answered for ${Math.round(ship.unanswered_seconds)} s${error}; ${behind}`;
    }
    return ship.lag_records > 0 ? behind : 'all shipped';
  }

  return Object.freeze({
    shipText, STORE_QUIET_SECONDS,
    elapsedText, parseWall, wallText, timeTicks, valueTicks, clampSpan, zoomSpan, panSpan, viewFromQuery,
    queryOfView, placedColumns, settleReason, liveSpan, liveTrace, channelUnits, unitsThroughSpan, axisUnit, overloadText,
    SHORTEST_SPAN, LIVE_SPANS,
  });
})();

if (typeof module !== 'undefined') module.exports = VIEW;
