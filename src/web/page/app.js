// SPDX-License-Identifier: GPL-3.0-or-later
// The station page: the newest beacon (kept current by the live stream), the trends of up to
// four parameters and the pass list, all from this server's API.
'use strict';

const $ = (id) => document.getElementById(id);
const RANGES = { '24h': 86400e3, '7d': 7 * 86400e3, '30d': 30 * 86400e3, all: null };
const LIMIT_MARKS = {
  'yellow-low': ['yellow', '\u25BC', 'below the yellow low limit'],
  'yellow-high': ['yellow', '\u25B2', 'above the yellow high limit'],
  'red-low': ['red', '\u25BC\u25BC', 'below the red low limit'],
  'red-high': ['red', '\u25B2\u25B2', 'above the red high limit'],
};

const view = {
  status: null,
  captions: [],
  traces: JSON.parse(localStorage.getItem('keldar.traces') || 'null') || ['Battery Voltage', 'Battery Temp'],
  range: localStorage.getItem('keldar.range') || '24h',
  chart: null,
  trendsDue: true,
  passesDue: true,
};

async function getJson(url) {
  const answer = await fetch(url);
  if (!answer.ok) throw new Error(`${url}: ${(await answer.text()).trim()}`);
  return answer.json();
}

function element(tag, text, className) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (className) e.className = className;
  return e;
}

function showStatus(status) {
  view.status = status;
  $('state').textContent = status.state;
  const sharing = $('sharing');
  sharing.hidden = !status.sharing;
  if (status.sharing) sharing.textContent = status.sharing.text;
  let counts = `${status.beacons} beacons in ${status.passes} passes from ${status.captures} captures`;
  if (status.first) counts += `, ${status.first.slice(0, 10)} to ${status.last.slice(0, 10)}`;
  if (status.without_time) counts += `; ${status.without_time} beacons without a time`;
  if (status.problems.length) counts += `; ${status.problems.join('; ')}`;
  $('counts').textContent = counts;
}

function showLatest(latest) {
  const box = $('values');
  if (!latest) {
    $('newest-time').textContent = 'none yet';
    return;
  }
  $('newest-time').textContent = latest.utc.replace('T', ' ').replace('Z', ' UTC');
  $('newest-time').dateTime = latest.utc;
  $('newest-pass').textContent = `(pass ${latest.pass})`;
  if (view.captions.length === 0) view.captions = latest.values.map((v) => v.caption);
  if (box.children.length !== latest.values.length) {
    box.textContent = '';
    latest.values.forEach((v, i) => {
      const cell = element('div', undefined, `cell col${v.column + 1} row${v.row + 1}`);
      cell.id = `value-${i + 1}`;
      cell.append(element('span', v.caption, 'caption'), element('span', '', 'value'),
        element('span', v.unit, 'unit'));
      box.appendChild(cell);
    });
    buildTraceChoice();
  }
  latest.values.forEach((v, i) => {
    const cell = box.children[i];
    const mark = LIMIT_MARKS[v.limit];
    cell.className = `cell col${v.column + 1} row${v.row + 1}${mark ? ' ' + mark[0] : ''}`;
    const value = cell.querySelector('.value');
    value.textContent = v.text;
    if (mark) value.prepend(element('span', mark[1] + ' ', 'mark'));
    cell.title = mark ? `${v.caption}: ${mark[2]}` : '';
  });
  document.body.dataset.latest = latest.utc;
  window.keldarShownAt = Date.now();
}

function buildTraceChoice() {
  const box = $('trace-choice');
  box.textContent = '';
  for (let slot = 0; slot < 4; ++slot) {
    const select = element('select');
    select.id = `trace-${slot + 1}`;
    select.setAttribute('aria-label', `Parameter ${slot + 1}`);
    select.appendChild(element('option', '(none)'));
    select.options[0].value = '';
    for (const caption of view.captions) {
      const option = element('option', caption);
      option.value = caption;
      select.appendChild(option);
    }
    select.value = view.traces[slot] || '';
    select.addEventListener('change', () => {
      view.traces = [...box.querySelectorAll('select')].map((s) => s.value).filter((s) => s);
      localStorage.setItem('keldar.traces', JSON.stringify(view.traces));
      view.trendsDue = view.passesDue = true;
      refreshShown();
    });
    box.appendChild(select);
  }
}

// From and to of the chosen range, ending at the newest beacon.
function chosenRange() {
  const status = view.status;
  if (!status || !status.last) return null;
  const to = Date.parse(status.last);
  const span = RANGES[view.range];
  const from = span === null ? Date.parse(status.first) : to - span;
  return { from, to };
}

function rangeQuery(range) {
  return `from=${new Date(range.from).toISOString()}&to=${new Date(range.to).toISOString()}`;
}

async function refreshTrends() {
  const range = chosenRange();
  if (!range) return;
  view.trendsDue = false;
  view.trendsAt = Date.now();
  const width = $('chart').getBoundingClientRect().width;
  const points = Math.max(2, Math.min(2000, Math.round(width * 2)));
  let traces = [];
  if (view.traces.length) {
    const names = view.traces.map(encodeURIComponent).join(',');
    traces = (await getJson(`/api/series?parameters=${names}&${rangeQuery(range)}&points=${points}`)).traces;
  }
  view.chart.setData(traces, range.from, range.to);
  $('chart-note').textContent = traces.some((t) => t.t.length) ? '' : 'No beacons in this range.';
}

async function refreshPasses() {
  const range = chosenRange();
  if (!range) return;
  view.passesDue = false;
  const names = view.traces.map(encodeURIComponent).join(',');
  const answer = await getJson(`/api/passes?${rangeQuery(range)}&parameters=${names || '1'}`);
  const table = $('pass-list');
  const head = ['Pass', 'Start (UTC)', 'Duration', 'Beacons'];
  for (const caption of view.traces) head.push(`${caption} min`, 'max', 'mean');
  fillRow(table.tHead, head, 'th');
  const body = table.tBodies[0];
  body.textContent = '';
  for (const pass of answer.passes.reverse()) {
    const cells = [pass.pass, pass.start.replace('T', ' ').slice(0, 19),
      duration(Date.parse(pass.end) - Date.parse(pass.start)), pass.beacons];
    for (const caption of view.traces) {
      const v = pass.values[caption];
      if (v) cells.push(number(v.min), number(v.max), number(v.mean));
    }
    const row = fillRow(body, cells, 'td', true);
    row.addEventListener('click', () => showPass(pass, row));
  }
}

function number(v) { return v === null ? '' : String(+v.toPrecision(6)); }

function duration(ms) {
  const s = Math.round(ms / 1000);
  return `${Math.floor(s / 60)} min ${String(s % 60).padStart(2, '0')} s`;
}

function fillRow(parent, cells, tag, append) {
  const row = element('tr');
  for (const cell of cells) row.appendChild(element(tag, String(cell)));
  if (!append) parent.textContent = '';
  parent.appendChild(row);
  return row;
}

async function showPass(pass, row) {
  for (const chosen of document.querySelectorAll('#pass-list tr.chosen')) chosen.classList.remove('chosen');
  row.classList.add('chosen');
  const answer = await fetch(`/api/beacons?from=${pass.start}&to=${pass.end}`);
  const text = await answer.text();
  $('pass-title').hidden = false;
  $('pass-title').textContent = answer.ok ? `Pass ${pass.pass}: ${pass.beacons} beacons` : text;
  const table = $('pass-beacons');
  table.tBodies[0].textContent = '';
  if (!answer.ok) return;
  const beacons = text.split('\n').filter((line) => line).map((line) => JSON.parse(line));
  if (!beacons.length) return;
  fillRow(table.tHead, ['Time (UTC)', ...Object.keys(beacons[0].values)], 'th');
  for (const beacon of beacons) {
    fillRow(table.tBodies[0], [beacon.utc.replace('T', ' ').replace('Z', ''),
      ...Object.values(beacon.values).map(number)], 'td', true);
  }
}

function refreshShown() {
  const shown = document.querySelector('nav [aria-selected="true"]').dataset.tab;
  const report = (error) => { $('chart-note').textContent = error.message; };
  if (shown === 'trends' && view.trendsDue) refreshTrends().catch(report);
  if (shown === 'passes' && view.passesDue) refreshPasses().catch(report);
}

function choose(tab) {
  for (const button of document.querySelectorAll('nav button')) {
    const on = button.dataset.tab === tab;
    button.setAttribute('aria-selected', String(on));
    $(button.dataset.tab).hidden = !on;
  }
  refreshShown();
}

function start() {
  view.chart = new window.TimeChart($('chart'), $('hover'));
  for (const button of document.querySelectorAll('nav button')) {
    button.addEventListener('click', () => { history.replaceState(null, '', `#${button.dataset.tab}`); choose(button.dataset.tab); });
  }
  for (const button of document.querySelectorAll('#ranges button')) {
    button.setAttribute('aria-pressed', String(button.dataset.range === view.range));
    button.addEventListener('click', () => {
      view.range = button.dataset.range;
      localStorage.setItem('keldar.range', view.range);
      for (const b of document.querySelectorAll('#ranges button')) b.setAttribute('aria-pressed', String(b === button));
      view.trendsDue = view.passesDue = true;
      refreshShown();
    });
  }
  const events = new EventSource('/api/events');
  let lastSeen = null;
  events.addEventListener('status', (e) => {
    showStatus(JSON.parse(e.data));
    if (view.status.last !== lastSeen) {
      lastSeen = view.status.last;
      view.passesDue = true;
      // While beacons arrive the chart follows, redrawn at most every 10 s.
      const wait = view.trendsAt ? Math.max(0, view.trendsAt + 10e3 - Date.now()) : 0;
      if (!view.trendsTimer) {
        view.trendsTimer = setTimeout(() => {
          view.trendsTimer = null;
          view.trendsDue = true;
          refreshShown();
        }, wait);
      }
      refreshShown();
    }
  });
  events.addEventListener('latest', (e) => showLatest(JSON.parse(e.data)));
  events.addEventListener('error', () => { $('state').textContent = 'No connection to the station; retrying'; });
  choose(['now', 'trends', 'passes'].includes(location.hash.slice(1)) ? location.hash.slice(1) : 'now');
}

start();
