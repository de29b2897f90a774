// The page's world of a top-level document: readText and read ask the program about the engine's
// refusal. The reads of one document share one question; only the engine's own refusal is asked
// about (a document without the focus, or one that a permissions policy forbids reading, would be
// refused again). A question that nobody heard (no asker in this document) is a refusal at once
// rather than a read that waits for good.
(function () {
'use strict';
if (window !== window.top) return;
// Shared with clipboard_read_asker.js in the program's world: the two worlds share the document
// and its events, never their scripts.
const ASK_EVENT = 'ludora-clipboard-ask', HEARD_EVENT = 'ludora-clipboard-heard';
const ANSWER_EVENT = 'ludora-clipboard-answer';
if (typeof Clipboard !== 'function') return;
const REFUSAL = 'Read permission denied.';
let answered = null, settle = null;
document.addEventListener(ANSWER_EVENT, function (event) {
  if (!settle) return;
  const done = settle;
  answered = settle = null;
  done(event.detail === 'allow');
});
function ask() {
  if (answered) return answered;
  let heard = false;
  const hear = function () { heard = true; };
  document.addEventListener(HEARD_EVENT, hear);
  answered = new Promise(function (resolve) { settle = resolve; });
  const question = answered;
  document.dispatchEvent(new CustomEvent(ASK_EVENT));
  document.removeEventListener(HEARD_EVENT, hear);
  if (!heard) {
    answered = settle = null;
    return Promise.resolve(false);
  }
  return question;
}
for (const name of ['readText', 'read']) {
  const read = Clipboard.prototype[name];
  if (typeof read !== 'function') continue;
  const askFirst = {
    [name]: function () {
      const clipboard = this, args = arguments;
      return read.apply(clipboard, args).catch(function (refusal) {
        if (!(refusal instanceof DOMException) || refusal.name !== 'NotAllowedError' || refusal.message !== REFUSAL)
          throw refusal;
        return ask().then(function (allowed) {
          if (!allowed) throw refusal;
          return read.apply(clipboard, args);
        });
      });
    }
  }[name];
  Object.defineProperty(Clipboard.prototype, name,
    { value: askFirst, writable: true, enumerable: true, configurable: true });
}
})();
