// The head office dashboard: every site's day at a glance, refreshed every 5 s without
// reloading the page. Everything comes from the JSON API with the token given at log-in
// (kept for the browser's session only).
'use strict';

const REFRESH_MS = 5000;
let timer = null;
let searchText = '';

const $ = (id) => document.getElementById(id);

function token() { return sessionStorage.getItem('hq-token') || ''; }

async function api(path) {
  const r = await fetch(path, { headers: { Authorization: 'Bearer ' + token() }, cache: 'no-store' });
  if (r.status === 401) { logout('The token is not valid.'); throw new Error('401'); }
  if (!r.ok) throw new Error(path + ': ' + r.status);
  return path.includes('.svg') ? r.text() : r.json();
}

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

function row(cells, numeric) {
  const tr = document.createElement('tr');
  cells.forEach((c, i) => tr.appendChild(el('td', c, numeric && numeric.includes(i) ? 'num' : '')));
  return tr;
}

const kg = (n) => Number(n).toLocaleString('en-US');
const tonnes = (n) => (Number(n) / 1000).toLocaleString('en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 });

function duration(seconds) {
  if (seconds === null || seconds === undefined) return '';
  const h = Math.floor(seconds / 3600), m = Math.floor((seconds % 3600) / 60);
  return h > 0 ? h + ' h ' + m + ' min' : m + ' min';
}

function drawSites(sites, onSite, totals) {
  const trucks = new Map(onSite.sites.map((s) => [s.site, s.count]));
  const net = new Map(totals.rows.map((r) => [r.key, r]));
  const box = $('sites');
  box.replaceChildren();
  for (const s of sites.sites) {
    const t = el('div', null, 'tile' + (s.stale ? ' stale' : ''));
    t.dataset.site = s.site;
    t.appendChild(el('h3', s.site));
    const today = net.get(s.site);
    const onSiteNow = el('div', null);
    onSiteNow.append(el('span', String(trucks.get(s.site) || 0), 'big trucks'), ' on site');
    t.appendChild(onSiteNow);
    const tons = el('div', null);
    tons.append(el('span', tonnes(today ? today.net_kg : 0), 'big tonnage'), ' t today');
    t.appendChild(tons);
    t.appendChild(el('div', (today ? today.count : 0) + ' weighings', 'muted'));
    if (s.stale) t.appendChild(el('div', s.last_contact ? 'STALE: last shipment ' + new Date(s.last_contact).toLocaleString() : 'STALE: never shipped', 'stale-mark'));
    box.appendChild(t);
  }
  const body = $('on-site').tBodies[0];
  body.replaceChildren();
  for (const s of onSite.sites)
    for (const w of s.trucks) body.appendChild(row([s.site, w.truck, (w.date_in || '') + ' ' + (w.time_in || ''), duration(w.seconds_on_site)]));
}

function drawWeighings(list) {
  const body = $('weighings').tBodies[0];
  body.replaceChildren();
  for (const w of list.weighings)
    body.appendChild(row([w.site, w.ticket, w.truck, w.date_out + ' ' + (w.time_out || ''), w.company_name || w.company, w.product_name || w.product, kg(w.net_kg)], [6]));
}

function isoDay(offset) {
  const d = new Date(Date.now() + offset * 86400000);
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

async function refresh() {
  try {
    const q = searchText ? '&q=' + encodeURIComponent(searchText) : '';
    const [sites, onSite, totals, chart, latest] = await Promise.all([
      api('/api/v1/sites'),
      api('/api/v1/on-site'),
      api('/api/v1/totals?by=site'),
      api('/api/v1/chart.svg?days=30'),
      api('/api/v1/weighings?order=desc&limit=25&from=' + isoDay(-30) + '&to=' + isoDay(1) + q),
    ]);
    drawSites(sites, onSite, totals);
    $('chart').innerHTML = chart;
    drawWeighings(latest);
    $('updated').textContent = 'updated ' + new Date().toLocaleTimeString();
  } catch (e) {
    if (e.message !== '401') $('updated').textContent = 'not updated: ' + e.message;
  }
}

function start() {
  $('login').hidden = true;
  $('board').hidden = false;
  $('logout').hidden = false;
  refresh();
  if (timer) clearInterval(timer);
  timer = setInterval(refresh, REFRESH_MS);
}

function logout(message) {
  sessionStorage.removeItem('hq-token');
  if (timer) clearInterval(timer);
  timer = null;
  $('board').hidden = true;
  $('logout').hidden = true;
  $('login').hidden = false;
  $('login-error').textContent = message || '';
}

document.addEventListener('DOMContentLoaded', () => {
  $('login').addEventListener('submit', async (ev) => {
    ev.preventDefault();
    sessionStorage.setItem('hq-token', $('token').value.trim());
    $('token').value = '';
    try {
      await api('/api/v1/sites');
      $('login-error').textContent = '';
      start();
    } catch (e) {
      if (e.message !== '401') $('login-error').textContent = 'The server cannot answer: ' + e.message;
    }
  });
  $('logout').addEventListener('click', () => logout());
  let typing = null;
  $('search').addEventListener('input', () => {
    clearTimeout(typing);
    typing = setTimeout(() => { searchText = $('search').value.trim(); refresh(); }, 300);
  });
  if (token()) start();
});
