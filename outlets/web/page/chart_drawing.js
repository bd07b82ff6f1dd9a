'use strict';

// Draws a picture of the chart: on the chart canvas (the recorder's own
// plane, one pixel column per column of time, in its colours) the grid,
// alarm spans, traces and marks; beside it the axes with their values.
//
// A picture is { from, to, plus, minus, channels, marks, alarms, wall }:
// the span in seconds across the chart's columns, the millivolts at its top
// and bottom rows, per channel the columns that hold records
// ({ x, low, high, first, last } in millivolts, first and last where known;
// one that holds an overload has overloads: { above, below }),
// marks as { t, label }, alarm spans as { channel, from, to } (to null while
// on) and the parsed wall time of the recording's start, or null.
const CHART_DRAWING = (() => {
  const COLUMNS = CHART.columns;
  const BOTTOM_ROW = CHART.bottomRow;
  const AXIS_ROW = CHART.axisRow;
  // Room for one label on each axis, in CSS pixels.
  const TIME_LABEL_PIXELS = 90;
  const VALUE_LABEL_PIXELS = 36;
  const ALARM_BAR_ROWS = 4;

  const isNumber = (value) => typeof value === 'number' && Number.isFinite(value);

  function rowMapping(picture) {
    const span = picture.plus - picture.minus;
    return (mv) => Math.min(BOTTOM_ROW, Math.max(0, Math.round(((picture.plus - mv) / span) * BOTTOM_ROW)));
  }

  const columnOf = (picture, t) => Math.floor(((t - picture.from) / (picture.to - picture.from)) * COLUMNS);

  // The columns and rows of the ticks, as the axes label them.
  function ticks(picture, plotWidth, plotHeight) {
    const rowOf = rowMapping(picture);
    const times = VIEW.timeTicks(picture.from, picture.to, Math.max(1, plotWidth / TIME_LABEL_PIXELS), picture.wall)
      .map((tick) => ({ ...tick, x: columnOf(picture, tick.t) }))
      // Before the recording's start, time has no value.
      .filter((tick) => tick.t >= 0 && tick.x >= 0 && tick.x < COLUMNS);
    const values = VIEW.valueTicks(picture.minus, picture.plus, Math.max(1, plotHeight / VALUE_LABEL_PIXELS),
      picture.valueUnit)
      .map((tick) => ({ ...tick, y: rowOf(tick.mv) }));
    return { times, values };
  }

  function drawGrid(g, picture, tickMarks) {
    g.fillStyle = CHART.axis;
    g.fillRect(0, 0, 1, AXIS_ROW + 1);
    g.fillRect(1, AXIS_ROW, COLUMNS - 1, 1);
    g.fillStyle = CHART.grid;
    for (const { y } of tickMarks.values) {
      for (let x = 0; x < COLUMNS; x += 8) g.fillRect(x, y, 1, 1);
      g.fillRect(0, y - 1, 1, 3);
    }
    for (const { x } of tickMarks.times) {
      for (let y = 0; y <= BOTTOM_ROW; y += 8) g.fillRect(x, y, 1, 1);
      g.fillRect(x - 1, AXIS_ROW, 3, 1);
    }
  }

  // Each alarm's time on as a bar along the bottom, one bar per channel.
  function drawAlarms(g, picture) {
    g.fillStyle = CHART.alarm;
    for (const alarm of picture.alarms) {
      const first = Math.max(0, columnOf(picture, alarm.from));
      const last = Math.min(COLUMNS - 1, alarm.to === null ? COLUMNS - 1 : columnOf(picture, alarm.to));
      if (last < first) continue;
      const top = BOTTOM_ROW + 1 - (alarm.channel + 1) * (ALARM_BAR_ROWS + 1);
      g.fillRect(first, top, last - first + 1, ALARM_BAR_ROWS);
    }
  }

  // A channel's trace as whole pixels, as the recorder draws it: in each
  // column a run of rows from where the line comes in to the column's
  // lowest and highest reading; between columns further apart, a straight
  // line stepped column by column.
  function drawTrace(g, columns, rowOf) {
    const run = (x, from, to) => g.fillRect(x, Math.min(from, to), 1, Math.abs(to - from) + 1);
    let previous = null;
    for (const column of columns) {
      const rows = columnRows(column, rowOf);
      const first = isNumber(column.first) ? rowOf(column.first) : rows.middle;
      let coming = first;
      if (previous) {
        coming = previous.row;
        for (let between = previous.x + 1; between < column.x; between += 1) {
          const row = Math.round(previous.row + ((first - previous.row) * (between - previous.x)) / (column.x - previous.x));
          run(between, coming, row);
          coming = row;
        }
      }
      run(column.x, Math.min(coming, rows.top), Math.max(coming, rows.bottom));
      previous = { x: column.x, row: isNumber(column.last) ? rowOf(column.last) : rows.middle };
    }
  }

  // The rows a column's readings reach: an overload is drawn at the chart's
  // edge on its side, as the recorder draws a reading beyond the full scale.
  function columnRows(column, rowOf) {
    const over = column.overloads;
    if (!over) {
      return { top: rowOf(column.high), bottom: rowOf(column.low), middle: rowOf((column.low + column.high) / 2) };
    }
    const rows = [column.low, column.high].filter(isNumber).map(rowOf);
    if (over.above) rows.push(0);
    if (over.below) rows.push(BOTTOM_ROW);
    const top = Math.min(...rows);
    const bottom = Math.max(...rows);
    return { top, bottom, middle: Math.round((top + bottom) / 2) };
  }

  // "OL" at the edge where a run of a channel's overloads begins.
  function drawOverloads(g, columns) {
    g.font = '12px monospace';
    let before = { above: false, below: false };
    for (const column of columns) {
      const over = column.overloads || { above: false, below: false };
      if (over.above && !before.above) label(g, 'OL', column.x, 'top', 1);
      if (over.below && !before.below) label(g, 'OL', column.x, 'bottom', BOTTOM_ROW - 1);
      before = over;
    }
  }

  function label(g, text, x, baseline, y) {
    g.textBaseline = baseline;
    g.fillText(text, Math.min(x + 2, COLUMNS - 8 * text.length), y);
  }

  // Each mark in view as a dotted line with its label at the top.
  function drawMarks(g, picture) {
    g.fillStyle = CHART.mark;
    g.font = '12px monospace';
    g.textBaseline = 'top';
    for (const mark of picture.marks) {
      const x = columnOf(picture, mark.t);
      if (x < 0 || x >= COLUMNS) continue;
      for (let y = 14; y <= BOTTOM_ROW; y += 3) g.fillRect(x, y, 1, 1);
      g.fillText(mark.label, Math.min(x + 2, COLUMNS - 8 * mark.label.length), 0);
    }
  }

  // A canvas sized to its element's CSS pixels, its context in them.
  function sharpContext(canvas) {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const g = canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    g.clearRect(0, 0, canvas.clientWidth, canvas.clientHeight);
    g.fillStyle = getComputedStyle(canvas).color;
    g.font = `${getComputedStyle(canvas).fontSize} system-ui, sans-serif`;
    return g;
  }

  function drawAxes(valueCanvas, timeCanvas, chart, tickMarks) {
    const yScale = chart.clientHeight / (AXIS_ROW + 1);
    const xScale = chart.clientWidth / COLUMNS;
    const v = sharpContext(valueCanvas);
    v.textAlign = 'right';
    v.textBaseline = 'middle';
    const right = valueCanvas.clientWidth - 4;
    for (const { y, label } of tickMarks.values) {
      const at = Math.min(Math.max((y + 0.5) * yScale, 6), valueCanvas.clientHeight - 6);
      v.fillText(label, right, at);
    }
    const t = sharpContext(timeCanvas);
    t.textBaseline = 'top';
    for (const { x, label } of tickMarks.times) {
      const at = (x + 0.5) * xScale;
      const half = t.measureText(label).width / 2;
      t.textAlign = 'left';
      t.fillText(label, Math.min(Math.max(at - half, 0), timeCanvas.clientWidth - 2 * half), 2);
    }
  }

  function draw(parts, picture) {
    const g = parts.chart.getContext && parts.chart.getContext('2d');
    if (!g) return;
    // Whole pixels when enlarged; a narrower screen (a phone's) averages
    // them, so that no trace column is dropped.
    parts.chart.style.imageRendering = parts.chart.clientWidth < COLUMNS ? 'auto' : '';
    g.fillStyle = CHART.background;
    g.fillRect(0, 0, parts.chart.width, parts.chart.height);
    const tickMarks = ticks(picture, parts.chart.clientWidth, parts.chart.clientHeight);
    drawGrid(g, picture, tickMarks);
    drawAlarms(g, picture);
    const rowOf = rowMapping(picture);
    [0, 1].forEach((channel) => {
      g.fillStyle = CHART.traces[channel];
      drawTrace(g, picture.channels[channel], rowOf);
      drawOverloads(g, picture.channels[channel]);
    });
    drawMarks(g, picture);
    drawAxes(parts.valueAxis, parts.timeAxis, parts.chart, tickMarks);
  }

  return Object.freeze({ draw, columnOf });
})();
