// The page's world of a top-level document: window.open hands the address of a new window to
// window_open_requester.js and gives the page null at once. A target other than a new window's
// (_self, a frame's name) stays the engine's to carry out.
(function () {
'use strict';
if (window !== window.top) return;
// Shared with window_open_requester.js in the program's world.
const OPEN_EVENT = 'ludora-window-open';
const open = window.open;
const wrapped = {
  open: function (url, target) {
    const name = target === undefined ? '' : String(target);
    if (name !== '' && name.toLowerCase() !== '_blank') return open.apply(this, arguments);
    document.dispatchEvent(new CustomEvent(OPEN_EVENT, { detail: url === undefined ? '' : String(url) }));
    return null;
  }
}.open;
Object.defineProperty(window, 'open', { value: wrapped, writable: true, enumerable: true, configurable: true });
})();
