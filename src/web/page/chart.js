// SPDX-License-Identifier: GPL-3.0-or-later
// Up to four traces in stacked panes over one UTC time axis, drawn on a canvas. A trace's line
// breaks where the pass changes; hovering names the time, the pass and each trace's value.
'use strict';

const MINUTE = 60e3, HOUR = 60 * MINUTE, DAY = 24 * HOUR;
// Tick steps on calendar boundaries, in milliseconds; months are handled apart.
const TICK_STEPS = [1e3, 5e3, 15e3, 30e3, MINUTE, 5 * MINUTE, 15 * MINUTE, 30 * MINUTE, HOUR,
  3 * HOUR, 6 * HOUR, 12 * HOUR, DAY, 2 * DAY, 7 * DAY];

function pad(n) { return String(n).padStart(2, '0'); }

function timeLabel(ms, span) {
  const d = new Date(ms);
  const date = `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())}`;
  const hm = `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}`;
  if (span > 3 * DAY) return date;
  // A day's first tick names the day.
  if (span > 10 * MINUTE && ms % DAY === 0) return date;
  if (span > DAY) return `${date.slice(5)} ${hm}`;
  if (span > 10 * MINUTE) return hm;
  return `${hm}:${pad(d.getUTCSeconds())}`;
}

function hoverTimeText(ms) {
  const d = new Date(ms);
  return d.toISOString().replace('T', ' ').replace(/\.\d+Z$/, ' UTC');
}

function timeTicks(from, to, most) {
  const span = to - from;
  const step = TICK_STEPS.find((s) => span / s <= most);
  const ticks = [];
  if (step === undefined) {  // months or years
    const months = Math.max(1, Math.ceil(span / (30 * DAY) / most));
    const d = new Date(from);
    let t = Date.UTC(d.getUTCFullYear(), d.getUTCMonth() + 1, 1);
    while (t <= to) {
      ticks.push(t);
      const n = new Date(t);
      t = Date.UTC(n.getUTCFullYear(), n.getUTCMonth() + months, 1);
    }
    return ticks;
  }
  for (let t = Math.ceil(from / step) * step; t <= to; t += step) ticks.push(t);
  return ticks;
}

function niceTicks(low, high, most) {
  const span = high - low || 1;
  const raw = span / most;
  const power = Math.pow(10, Math.floor(Math.log10(raw)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => span / s <= most);
  const ticks = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    ticks.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  }
  return ticks;
}

class TimeChart {
  constructor(canvas, hoverBox) {
    this.canvas = canvas;
    this.hoverBox = hoverBox;
    this.traces = [];
    this.from = 0;
    this.to = 1;
    canvas.addEventListener('mousemove', (e) => this.hover(e));
    canvas.addEventListener('mouseleave', () => { this.hoverBox.hidden = true; });
    new ResizeObserver(() => this.draw()).observe(canvas);
  }

  colour(i) {
    return getComputedStyle(document.documentElement).getPropertyValue(`--trace${i + 1}`).trim();
  }

  layout() {
    const rect = this.canvas.getBoundingClientRect();
    const left = 58, right = 12, top = 8, bottom = 24;
    const n = Math.max(1, this.traces.length);
    const paneHeight = (rect.height - top - bottom) / n;
    return { width: rect.width, height: rect.height, left, right, top, bottom, paneHeight,
      plotWidth: rect.width - left - right };
  }

  setData(traces, from, to) {
    this.traces = traces;
    this.from = from;
    this.to = Math.max(to, from + 1000);
    this.draw();
  }

  x(t, l) { return l.left + (t - this.from) / (this.to - this.from) * l.plotWidth; }

  draw() {
    const ratio = window.devicePixelRatio || 1;
    const rect = this.canvas.getBoundingClientRect();
    this.canvas.width = Math.round(rect.width * ratio);
    this.canvas.height = Math.round(rect.height * ratio);
    const g = this.canvas.getContext('2d');
    g.setTransform(ratio, 0, 0, ratio, 0, 0);
    const style = getComputedStyle(document.documentElement);
    const fg = style.getPropertyValue('--fg').trim();
    const muted = style.getPropertyValue('--muted').trim();
    const gridColour = style.getPropertyValue('--grid').trim();
    const l = this.layout();
    g.clearRect(0, 0, l.width, l.height);
    g.font = '12px system-ui, sans-serif';
    g.lineWidth = 1;
    // The time axis, shared by the panes.
    const ticks = timeTicks(this.from, this.to, Math.max(2, Math.floor(l.plotWidth / 90)));
    g.fillStyle = muted;
    g.textAlign = 'center';
    for (const t of ticks) {
      const x = this.x(t, l);
      g.strokeStyle = gridColour;
      g.beginPath(); g.moveTo(x, l.top); g.lineTo(x, l.height - l.bottom); g.stroke();
      g.fillText(timeLabel(t, this.to - this.from), x, l.height - 7);
    }
    if (this.traces.length === 0) {
      g.fillText('Choose a parameter above.', l.left + l.plotWidth / 2, l.height / 2);
      return;
    }
    this.traces.forEach((trace, i) => this.drawPane(g, trace, i, l, fg, muted, gridColour));
    document.body.dataset.chartDrawn = String(performance.now());
  }

  drawPane(g, trace, i, l, fg, muted, gridColour) {
    const top = l.top + i * l.paneHeight, bottom = top + l.paneHeight - 6;
    let low = Infinity, high = -Infinity;
    for (const v of trace.v) { if (v < low) low = v; if (v > high) high = v; }
    if (!isFinite(low)) { low = 0; high = 1; }
    if (low === high) { low -= 1; high += 1; }
    const margin = (high - low) * 0.05;
    low -= margin; high += margin;
    const y = (v) => bottom - (v - low) / (high - low) * (bottom - top - 14);
    g.strokeStyle = gridColour;
    g.strokeRect(l.left, top, l.plotWidth, bottom - top);
    g.fillStyle = muted;
    g.textAlign = 'right';
    for (const v of niceTicks(low, high, Math.max(2, Math.floor((bottom - top) / 30)))) {
      const py = y(v);
      if (py < top + 12 || py > bottom) continue;
      g.beginPath(); g.moveTo(l.left, py); g.lineTo(l.left + l.plotWidth, py); g.stroke();
      g.fillText(String(+v.toPrecision(6)), l.left - 4, py + 4);
    }
    const colour = this.colour(i);
    g.fillStyle = colour;
    g.textAlign = 'left';
    g.fillText(`${trace.parameter}${trace.unit ? ' (' + trace.unit + ')' : ''}`, l.left + 6, top + 12);
    g.save();
    g.beginPath(); g.rect(l.left, top, l.plotWidth, bottom - top); g.clip();
    g.strokeStyle = colour;
    g.lineWidth = 1.5;
    g.beginPath();
    const n = trace.t.length;
    for (let p = 0; p < n; ++p) {
      const px = this.x(trace.t[p], l), py = y(trace.v[p]);
      const joinsBefore = p > 0 && trace.pass[p - 1] === trace.pass[p];
      const joinsAfter = p + 1 < n && trace.pass[p + 1] === trace.pass[p];
      if (joinsBefore) g.lineTo(px, py); else g.moveTo(px, py);
      if (!joinsBefore && !joinsAfter) g.fillRect(px - 1.5, py - 1.5, 3, 3);
    }
    g.stroke();
    g.restore();
    trace.y = y;
  }

  hover(e) {
    if (this.traces.length === 0) return;
    const l = this.layout();
    const rect = this.canvas.getBoundingClientRect();
    const mx = e.clientX - rect.left;
    if (mx < l.left || mx > l.left + l.plotWidth) { this.hoverBox.hidden = true; return; }
    const t = this.from + (mx - l.left) / l.plotWidth * (this.to - this.from);
    let nearest = null;
    const lines = [];
    for (const trace of this.traces) {
      const p = nearestIndex(trace.t, t);
      if (p < 0) continue;
      if (!nearest || Math.abs(trace.t[p] - t) < Math.abs(nearest.t - t)) {
        nearest = { t: trace.t[p], pass: trace.pass[p] };
      }
      lines.push(`${trace.parameter}: ${+trace.v[p].toPrecision(8)}${trace.unit ? ' ' + trace.unit : ''}`);
    }
    if (!nearest) { this.hoverBox.hidden = true; return; }
    this.hoverBox.textContent = '';
    for (const text of [`${hoverTimeText(nearest.t)}, pass ${nearest.pass}`, ...lines]) {
      const line = document.createElement('div');
      line.textContent = text;
      this.hoverBox.appendChild(line);
    }
    this.hoverBox.hidden = false;
    const box = this.hoverBox.getBoundingClientRect();
    this.hoverBox.style.left = `${Math.min(mx + 12, rect.width - box.width - 4)}px`;
    this.hoverBox.style.top = `${Math.max(4, e.clientY - rect.top - box.height - 8)}px`;
  }
}

function nearestIndex(times, t) {
  let lo = 0, hi = times.length - 1;
  if (hi < 0) return -1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (times[mid] < t) lo = mid + 1; else hi = mid;
  }
  if (lo > 0 && Math.abs(times[lo - 1] - t) < Math.abs(times[lo] - t)) return lo - 1;
  return lo;
}

window.TimeChart = TimeChart;
