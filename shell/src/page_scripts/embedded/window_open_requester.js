// The program's world of a top-level document (%1: the request's mark). The address is resolved
// as window.open resolves it, against the document's base address; an empty one is about:blank.
(function () {
'use strict';
if (window !== window.top) return;
// Shared with window_open_wrapper.js in the page's world.
const OPEN_EVENT = 'ludora-window-open';
const REQUEST = '%1';
document.addEventListener(OPEN_EVENT, function (event) {
  const text = typeof event.detail === 'string' ? event.detail : '';
  let address;
  try {
    address = text === '' ? 'about:blank' : new URL(text, document.baseURI).href;
  } catch (e) {
    return;
  }
  console.info(REQUEST + ' ' + location.origin + ' ' + address);
});
})();
