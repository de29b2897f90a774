// The program's world of a top-level document (%1: the question's mark). One question at a time
// per document; the program answers through clipboardAnswered, with the document's id.
(function () {
'use strict';
if (window !== window.top) return;
// Shared with clipboard_read_wrapper.js in the page's world.
const ASK_EVENT = 'ludora-clipboard-ask', HEARD_EVENT = 'ludora-clipboard-heard';
const ANSWER_EVENT = 'ludora-clipboard-answer';
const QUESTION = '%1';
const documentId = Array.from(crypto.getRandomValues(new Uint32Array(4)),
  (n) => n.toString(16).padStart(8, '0')).join('');
let asking = false;
document.addEventListener(ASK_EVENT, function () {
  document.dispatchEvent(new CustomEvent(HEARD_EVENT));
  if (asking) return;
  asking = true;
  console.info(QUESTION + ' ' + documentId + ' ' + location.origin);
});
window.clipboardAnswered = function (id, allowed) {
  if (id !== documentId || !asking) return;
  asking = false;
  document.dispatchEvent(new CustomEvent(ANSWER_EVENT, { detail: allowed ? 'allow' : 'deny' }));
};
})();
