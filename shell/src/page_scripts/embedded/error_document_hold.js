// Every top-level document as it is created; only an error document is held back (background: the
// page's background colour, which the program passes in), until the program has decided
// (data-ludora-decided). Should no answer come, the engine's page shows after a second all the same.
(function (background) {
'use strict';
if (location.href !== 'chrome-error://chromewebdata/') return;
const held = new CSSStyleSheet();
held.replaceSync('html:not([data-ludora-decided]) { background: ' + background + ' !important; }' +
  ' html:not([data-ludora-decided]) body { display: none !important; }');
document.adoptedStyleSheets = document.adoptedStyleSheets.concat([held]);
setTimeout(function () {
  if (document.documentElement) document.documentElement.setAttribute('data-ludora-decided', '');
}, 1000);
})
