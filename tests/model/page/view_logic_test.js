'use strict';

// The page's review arithmetic, run by node outside a browser.
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');

const VIEW = require(path.join(__dirname, '../../../outlets/web/page/view_logic.js'));

test('wall-clock text keeps the start\'s offset across midnight and rounds to the hundredth', () => {
  const cases = [
    ['2026-03-07T23:59:59.99+01:00', 0.004, '2026-03-07T23:59:59.99+01:00'],
    ['2026-03-07T23:59:59.99+01:00', 0.006, '2026-03-08T00:00:00.00+01:00'],
    ['2026-12-31T22:00:00.00-05:30', 7200.5, '2027-01-01T00:00:00.50-05:30'],
    ['2024-02-28T12:00:00.00+00:00', 86400, '2024-02-29T12:00:00.00+00:00'],
  ];
  for (const [start, seconds, expected] of cases) {
    assert.strictEqual(VIEW.wallText(VIEW.parseWall(start), seconds), expected, `${start} + ${seconds}`);
  }
  for (const bad of ['2026-03-07T10:00:00+01:00', '2026-03-07 10:00:00.00+01:00', null]) {
    assert.strictEqual(VIEW.parseWall(bad), null, String(bad));
  }
});

test('time ticks fall on round elapsed seconds, or on the wall clock\'s round minutes', () => {
  const elapsed = VIEW.timeTicks(3595, 3725, 5);
  assert.deepStrictEqual(elapsed.map((t) => t.label), ['1:00:00', '1:00:30', '1:01:00', '1:01:30', '1:02:00']);
  const start = VIEW.parseWall('2026-03-07T09:59:50.00+01:00');
  const wall = VIEW.timeTicks(0, 125, 3, start);
  assert.deepStrictEqual(wall.map((t) => [t.t, t.label]), [[10, '10:00:00'], [70, '10:01:00']]);
  const fine = VIEW.timeTicks(1.03, 1.11, 5);
  assert.deepStrictEqual(fine.map((t) => t.label), ['0:00:01.04', '0:00:01.06', '0:00:01.08', '0:00:01.10']);
});

test('value ticks take steps of 1, 2 or 5 times a power of ten', () => {
  assert.deepStrictEqual(VIEW.valueTicks(-5000, 5000, 5).map((t) => t.label),
    ['-4000', '-2000', '0', '2000', '4000']);
  assert.deepStrictEqual(VIEW.valueTicks(1.23, 1.3, 4).map((t) => t.label), ['1.24', '1.26', '1.28', '1.30']);
});

test('a channel shown in its own unit labels the axis in it when the channels shown share it', () => {
  const units = VIEW.channelUnits({ 0: { unit: 'bar', per_recorded: 0.02, offset: 0 } });
  assert.deepStrictEqual(units.map((u) => u.unit), ['bar', 'mV']);
  assert.strictEqual(units[0].shown(2500), 50);
  assert.strictEqual(units[1].shown(2500), 2500);
  // -5000 to 5000 mV as -100 to 100 bar, the ticks where the millivolts' are.
  assert.deepStrictEqual(VIEW.valueTicks(-5000, 5000, 5, units[0]).map((t) => [t.mv, t.label]),
    [[-4000, '-80'], [-2000, '-40'], [0, '0'], [2000, '40'], [4000, '80']]);
  const offset = VIEW.channelUnits({ 1: { unit: '°C', per_recorded: 0.1, offset: -20 } })[1];
  assert.deepStrictEqual(VIEW.valueTicks(0, 1000, 2, offset).map((t) => t.label), ['-20', '30', '80']);
  const cases = [
    ['the scaled channel alone', [true, false], 'bar'],
    ['with a channel in millivolts', [true, true], null],
    ['the millivolts alone', [false, true], null],
    ['nothing shown', [false, false], null],
  ];
  for (const [name, shown, unit] of cases) {
    const axis = VIEW.axisUnit(units, shown);
    assert.strictEqual(axis ? axis.unit : null, unit, name);
  }
  const same = VIEW.channelUnits({ 0: { unit: 'bar', per_recorded: 0.02, offset: 0 },
    1: { unit: 'bar', per_recorded: 0.02, offset: 0 } });
  assert.strictEqual(VIEW.axisUnit(same, [true, true]).unit, 'bar');
  const differ = VIEW.channelUnits({ 0: { unit: 'bar', per_recorded: 0.02, offset: 0 },
    1: { unit: 'bar', per_recorded: 0.04, offset: 0 } });
  assert.strictEqual(VIEW.axisUnit(differ, [true, true]), null);
});

test('zoom and pan stay inside the recording and no shorter than the shortest span', () => {
  const cases = [
    ['zoom in about the right edge', VIEW.zoomSpan({ from: 0, to: 100 }, 0.5, 1, 0, 100), { from: 50, to: 100 }],
    ['zoom out past both ends', VIEW.zoomSpan({ from: 10, to: 90 }, 4, 0.5, 0, 100), { from: 0, to: 100 }],
    ['zoom in to the shortest', VIEW.zoomSpan({ from: 10, to: 11 }, 0.01, 0, 0, 100), { from: 10, to: 10.5 }],
    ['pan back past the start', VIEW.panSpan({ from: 5, to: 25 }, -1, 0, 100), { from: 0, to: 20 }],
    ['pan on past the end', VIEW.panSpan({ from: 70, to: 90 }, 1, 0, 100), { from: 80, to: 100 }],
    ['a recording of one record', VIEW.clampSpan(3, 9, 4, 4), { from: 4, to: 4 }],
    ['zoom out to the whole keeps its last record', VIEW.zoomSpan({ from: 4.995, to: 14.985 }, 2, 0.5, 0, 19.98),
      { from: 0, to: 19.98 }],
    ['and its first', VIEW.zoomSpan({ from: 4.995, to: 14.985 }, 2, 0.3, 0, 19.98), { from: 0, to: 19.98 }],
  ];
  for (const [name, got, expected] of cases) assert.deepStrictEqual(got, expected, name);
});

test('the view\'s state goes into the URL and back; senseless values are left out', () => {
  const view = { file: 1, recording: 3, from: 12.5, to: 99.25, live: false, wall: true, fit: true };
  assert.deepStrictEqual(VIEW.viewFromQuery(VIEW.queryOfView(view)), view);
  const bad = VIEW.viewFromQuery('?file=-1&recording=x&from=9&to=3&live=0');
  assert.deepStrictEqual(bad, { file: 0, recording: null, from: null, to: null, live: false, wall: false, fit: false });
  assert.deepStrictEqual(VIEW.viewFromQuery('?from=Infinity&to=1e400'), VIEW.viewFromQuery(''));
});

test('a /history answer\'s columns land on the chart\'s pixel columns', () => {
  const answer = { from: 10, to: 20, channels: { 0: [[10, 10.01, -1, 2], [15, 15, 7, 7], [19.99, 20, 3, 4]] } };
  assert.deepStrictEqual(VIEW.placedColumns(answer, 640), [[
    { x: 0, low: -1, high: 2, tFirst: 10, tLast: 10.01 },
    { x: 320, low: 7, high: 7, tFirst: 15, tLast: 15 },
    { x: 639, low: 3, high: 4, tFirst: 19.99, tLast: 20 },
  ], []]);
});

test('an answer\'s overloads stay overloads on the chart\'s columns, with the readings known beside them', () => {
  const answer = { from: 0, to: 64, channels: { 0: [
    [0, 0.1, -200, null, 'above'], [0.2, 0.2, 5, 5], // one pixel column: the reading and the overload merged
    [10, 10, null, null, 'above'],
    [20, 20.1, null, null, 'both'],
    [30, 30, null, 7, 'below'],
    [40, 40, 1, 2, 'sideways'], // not a side: no overload
  ] } };
  assert.deepStrictEqual(VIEW.placedColumns(answer, 64)[0], [
    { x: 0, low: -200, high: 5, tFirst: 0, tLast: 0.2, overloads: { above: true, below: false } },
    { x: 10, low: null, high: null, tFirst: 10, tLast: 10, overloads: { above: true, below: false } },
    { x: 20, low: null, high: null, tFirst: 20, tLast: 20.1, overloads: { above: true, below: true } },
    { x: 30, low: 7, high: 7, tFirst: 30, tLast: 30, overloads: { above: false, below: true } },
    { x: 40, low: 1, high: 2, tFirst: 40, tLast: 40 },
  ]);
});

test('a change of meaning within the span breaks its channel\'s columns there and gives them its unit', () => {
  // Channel 0 turned from volts to ohms at 2 s, back at 3 s; channel 1 kept.
  const answer = { from: 0, to: 64, units: {}, meaning_changes: [
    { channel: 0, elapsed: 2, unit: '\u03a9', per_recorded: 1, offset: 0 },
    { channel: 0, elapsed: 3, unit: 'mV', per_recorded: 1, offset: 0 },
  ], channels: {
    0: [[0, 1, 1000, 1100], [2, 2.5, 47, 48], [3, 3, 900, 900], [10, 10, 5, 5]],
    1: [[0, 1, 7, 7], [2, 2, 8, 8]],
  } };
  // Two seconds a pixel column: the columns either side of a change share
  // one, unmerged.
  const placed = VIEW.placedColumns({ ...answer, to: 128 }, 64);
  assert.deepStrictEqual(placed[0].map((c) => [c.x, c.meaning, Boolean(c.afterChange), c.low, c.high]), [
    [0, 0, false, 1000, 1100], [1, 1, true, 47, 48], [1, 2, true, 900, 900], [5, 2, false, 5, 5],
  ]);
  // The channel that kept its meaning is placed as ever.
  assert.deepStrictEqual(placed[1], [
    { x: 0, low: 7, high: 7, tFirst: 0, tLast: 1 }, { x: 1, low: 8, high: 8, tFirst: 2, tLast: 2 },
  ]);
  const units = VIEW.unitsThroughSpan(answer);
  assert.deepStrictEqual(units.map((through) => through.map((u) => [u.unit, u.plain])),
    [[['mV', true], ['\u03a9', false], ['mV', true]], [['mV', true]]]);
  assert.strictEqual(units[0][1].shown(47), 47);
});

test('the live trace keeps an overload\'s side, and a slice of overloads alone is drawn at its edge', () => {
  const trace = VIEW.liveTrace(1, 100);
  trace.add(0, [10, 5], [null, null]);
  trace.add(1, [null, 6], ['above', null]);
  trace.add(1.5, [12, 7], [null, null]);
  trace.add(2, [null, null], ['below', 'above']);
  const columns = (perColumn) => trace.columns(0, perColumn).map((placed) =>
    placed.map((c) => [c.x, c.low, c.high, c.overloads ? `${c.overloads.above} ${c.overloads.below}` : '']));
  assert.deepStrictEqual(columns(1), [
    [[0, 10, 10, ''], [1, 12, 12, 'true false'], [2, null, null, 'false true']],
    [[0, 5, 5, ''], [1, 6, 7, ''], [2, null, null, 'true false']],
  ]);
  // Two slices a column: the overload and the readings beside it merged.
  assert.deepStrictEqual(columns(2), [
    [[0, 10, 12, 'true false'], [1, null, null, 'false true']],
    [[0, 5, 7, ''], [1, null, null, 'true false']],
  ]);
  assert.strictEqual(trace.newest, 2);
  trace.clear();
  assert.strictEqual(trace.size, 0);
});

test('missed scans are put down to the settle waits only where two channels need more than the interval', () => {
  const settle = { '3.58 MHz': 0.15, '224 KHz': 2.3 };
  const cases = [
    [{ channels: [true, true], interval: 0.1, clockClass: '3.58 MHz' }, true],
    [{ channels: [true, true], interval: 0.3, clockClass: '3.58 MHz' }, false],
    [{ channels: [true, true], interval: 0.5, clockClass: '3.58 MHz' }, false],
    [{ channels: [true, false], interval: 0.1, clockClass: '3.58 MHz' }, false],
    [{ channels: [true, true], interval: 1, clockClass: '224 KHz' }, true],
    [{ channels: [true, true], interval: 0.1, clockClass: 'unknown' }, false],
  ];
  for (const [settings, named] of cases) {
    assert.strictEqual(VIEW.settleReason(settings, settle) !== '', named, JSON.stringify(settings));
  }
  assert.match(VIEW.settleReason(cases[0][0], settle), /0\.3 s .* 0\.1 s/);
});

test('the live chart\'s span shows a short recording whole and grows with it to five minutes', () => {
  const cases = [[0, 30], [29.9, 30], [30, 30], [30.1, 60], [61, 150], [150, 150], [299, 300], [301, 300], [86400, 300]];
  for (const [seconds, span] of cases) assert.strictEqual(VIEW.liveSpan(seconds), span, String(seconds));
  const shortest = VIEW.LIVE_SPANS[0];
  for (const span of VIEW.LIVE_SPANS) assert.ok(Number.isInteger(span / shortest), String(span));
});

test('the shipper is told as caught up, behind, or waiting on a store that does not answer', () => {
  const quiet = VIEW.STORE_QUIET_SECONDS;
  const cases = [
    [null, /^$/],
    [{ lag_records: 0, unanswered_seconds: 0, last_error: '' }, /^all shipped$/],
    [{ lag_records: 1, unanswered_seconds: quiet - 1, last_error: 'no answer' }, /^1 record to ship$/],
    [{ lag_records: 420, unanswered_seconds: quiet + 12, last_error: 'no answer' },
      /^the store has not answered for 42 s \(no answer\); 420 records to ship$/],
  ];
  for (const [ship, text] of cases) assert.match(VIEW.shipText(ship), text, JSON.stringify(ship));
});

test('an overload is named by the side of the shown range it lies beyond', () => {
  const [plain, falling] = VIEW.channelUnits({ 1: { unit: 'bar', per_recorded: -0.02, offset: 100 } });
  const cases = [
    ['above', plain, 'OL'],
    ['below', plain, '-OL'],
    ['above', falling, '-OL'],
    ['below', falling, 'OL'],
    ['below', null, '-OL'],
  ];
  for (const [side, unit, text] of cases) assert.strictEqual(VIEW.overloadText(side, unit), text, `${side} ${unit && unit.unit}`);
});

test('the live trace is broken where a channel\'s meaning changes, even within a slice, and reads each side in its units', () => {
  const scaled = { 0: { unit: 'kPa', per_recorded: 0.002, offset: 0 } };
  const ohms = { 0: { unit: 'Ω', per_recorded: 1, offset: 0 } };
  const trace = VIEW.liveTrace(1, 4);
  trace.add(0, [47, 5], [null, null]);
  trace.add(1, [48, 6], [null, null]);
  trace.change(0, scaled, ohms);
  // Told, but no scan of the new meaning yet: the span is read as before.
  assert.deepStrictEqual(trace.meanings(0, 1, ohms).unitsThrough[0].map((u) => u.unit), ['kPa']);
  trace.add(1.5, [470, 7], [null, null]);
  trace.add(2, [480, 8], [null, null]);
  const columns = (perColumn) => trace.columns(0, perColumn).map((placed) =>
    placed.map((c) => [c.x, c.low, c.high, c.meaning, Boolean(c.afterChange)]));
  assert.deepStrictEqual(columns(1), [
    [[0, 47, 47, 0, false], [1, 48, 48, 0, false], [1, 470, 470, 1, true], [2, 480, 480, 1, false]],
    [[0, 5, 5, undefined, false], [1, 6, 7, undefined, false], [2, 8, 8, undefined, false]],
  ]);
  // Never merged across the change, however many slices a column takes.
  assert.deepStrictEqual(columns(4)[0], [[0, 47, 48, 0, false], [0, 470, 480, 1, true]]);
  const told = trace.meanings(0, 1, ohms);
  assert.deepStrictEqual(told.changes, [{ t: 1.5, channel: 0, label: 'Ω' }]);
  assert.deepStrictEqual(told.unitsThrough[0].map((u) => u.unit), ['kPa', 'Ω']);
  assert.strictEqual(told.unitsThrough[0][0].shown(47), 0.094);
  assert.deepStrictEqual(told.unitsThrough[1].map((u) => u.unit), ['mV']);
  // Past the change, the span is of one meaning again; once its slices are
  // gone, so is the change.
  assert.deepStrictEqual(trace.meanings(2, 1, ohms).unitsThrough[0].map((u) => u.unit), ['Ω']);
  trace.add(6, [490, 9], [null, null]);
  assert.deepStrictEqual(trace.meanings(0, 1, ohms).changes, []);
  assert.deepStrictEqual(trace.columns(0, 1)[0].map((c) => [c.x, Boolean(c.afterChange)]), [[6, false]]);
});
