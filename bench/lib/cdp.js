'use strict';
// A bare DevTools connection: one WebSocket to the browser, sessions attached to targets in
// flattened mode. It sends only what it is asked to, so that watching the start-up early
// adds as little work to the engine as possible (puppeteer enables several domains on connect).
const http = require('http');
const path = require('path');

const WebSocket = require(path.resolve(__dirname, '../../tests/e2e/node_modules/ws'));

function getJson(url, timeoutMs = 250) {
  return new Promise((resolve) => {
    const request = http.get(url, (response) => {
      let body = '';
      response.on('data', (d) => { body += d; });
      response.on('end', () => {
        try {
          resolve(JSON.parse(body));
        } catch {
          resolve(null);
        }
      });
    });
    request.on('error', () => resolve(null));
    request.setTimeout(timeoutMs, () => {
      request.destroy();
      resolve(null);
    });
  });
}

// The browser's endpoint description once it answers; polled often, since the start-up is short.
async function waitForEndpoint(port, { intervalMs = 5, timeoutMs = 30000, alive = () => true } = {}) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const version = await getJson(`http://127.0.0.1:${port}/json/version`);
    if (version && version.webSocketDebuggerUrl) return version;
    if (!alive()) throw new Error('the program ended before its DevTools endpoint answered');
    if (Date.now() > end) throw new Error('no DevTools endpoint');
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}

async function connect(webSocketUrl) {
  const ws = new WebSocket(webSocketUrl, { perMessageDeflate: false });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  let nextId = 1;
  const waiting = new Map();
  const listeners = new Set();
  ws.on('message', (data) => {
    const message = JSON.parse(data);
    if (message.id !== undefined) {
      const call = waiting.get(message.id);
      waiting.delete(message.id);
      if (!call) return;
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of listeners) listener(message);
  });
  ws.on('close', () => {
    for (const call of waiting.values()) call.reject(new Error(`${call.method}: the connection closed`));
    waiting.clear();
  });
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    ws.send(JSON.stringify(sessionId ? { id, method, params, sessionId } : { id, method, params }));
  });
  return {
    send,
    on(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    close() {
      ws.terminate();
    },
  };
}

module.exports = { getJson, waitForEndpoint, connect };
