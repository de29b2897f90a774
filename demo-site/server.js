#!/usr/bin/env node
// A small stand-in for the games site, served on 127.0.0.1 for the demo build and the
// end-to-end tests. Usage: node server.js [port ...]   (default 8157)
'use strict';
const http = require('http');

const ports = process.argv.slice(2).map(Number).filter(Boolean);
if (ports.length === 0) ports.push(8157);

function page(title, body, head = '') {
  return `<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>${title}</title>${head}
<style>body{font-family:sans-serif;background:#1b1b22;color:#eee;margin:2rem}a{color:#9289fe}</style>
</head><body>${body}</body></html>`;
}

const pages = {
  '/': () => page('Ludora — лобби', `<h1>Лобби</h1>
<p>Столы: шахматы, нарды, дурак.</p>
<nav><a id="games" href="/games">Игры</a> · <a id="login" href="/login">Вход</a></nav>`),
  '/games': () => page('Ludora — игры', `<h1>Игры</h1><ul><li>Шахматы</li><li>Нарды</li><li>Дурак</li></ul>`),
  '/login': () => page('Ludora — вход', `<h1>Вход выполнен</h1>
<script>localStorage.setItem('player', 'demo-player');</script>`),
};

function handle(req, res, port) {
  const url = new URL(req.url, `http://127.0.0.1:${port}`);
  const path = url.pathname;
  if (path === '/login') {
    res.setHeader('Set-Cookie', 'session=demo-session; Max-Age=2592000; Path=/; HttpOnly; SameSite=Lax');
  }
  if (path === '/redirect') {
    const code = Number(url.searchParams.get('code')) || 302;
    res.writeHead(code, { Location: url.searchParams.get('to') || '/' });
    res.end();
    return;
  }
  if (path === '/echo-cookie') {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify({ cookie: req.headers.cookie || '' }));
    return;
  }
  // Pages that a test brings (extraPages) come first, so a test may also replace a built-in page such as "/".
  // They get the parsed address and the request (its headers).
  const extra = module.exports.extraPages && module.exports.extraPages[path];
  // A test's page may also answer on its own: { serve(req, res, url) } (headers, cut-off bodies).
  if (extra && typeof extra.serve === 'function') {
    extra.serve(req, res, url);
    return;
  }
  const make = extra || pages[path];
  if (!make) {
    res.writeHead(404, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(page('Ludora — нет страницы', '<h1>Нет такой страницы</h1>'));
    return;
  }
  const made = make(url, req);
  // A page may also be a whole answer: { status, headers, body }.
  if (typeof made === 'object') {
    res.writeHead(made.status, made.headers || {});
    res.end(made.body || '');
    return;
  }
  res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
  res.end(made);
}

// Listens on every port, or on none: when one port cannot be had, the servers already
// listening are closed again, so that a failed start leaves nothing behind that keeps the
// process alive or holds a port.
async function start(portList, extraPages) {
  module.exports.extraPages = extraPages || {};
  const servers = portList.map((port) => http.createServer((req, res) => handle(req, res, port)));
  const listening = await Promise.allSettled(servers.map((server, i) => new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(portList[i], '127.0.0.1', () => resolve(server));
  })));
  const failed = listening.find((r) => r.status === 'rejected');
  if (!failed) return servers;
  await Promise.all(servers.filter((s) => s.listening).map((s) => new Promise((r) => s.close(() => r()))));
  throw failed.reason;
}

module.exports = { start, page };

if (require.main === module) {
  start(ports).then(() => console.log(`demo site on ${ports.map((p) => `http://127.0.0.1:${p}/`).join(', ')}`))
    .catch((e) => { console.error(e.message); process.exit(1); });
}
