// The bridge's world of a local top-level document (%1 and %2: the local scheme and host), after
// the channel library: passes calls on with this document's mark and hands back only the answers
// that carry it.
(function () {
'use strict';
if (location.protocol !== '%1:' || location.host !== '%2' || window !== window.top) return;
// Shared with bridge_interface.js in the page's world.
const CALL_EVENT = 'ludora-bridge-call', ANSWER_EVENT = 'ludora-bridge-answer';
const documentMark = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join('-');
const bridge = new Promise(function (resolve) {
  new QWebChannel(qt.webChannelTransport, function (channel) {
    const object = channel.objects.shell;
    object.answered.connect(function (mark, id, ok, payload) {
      if (mark !== documentMark) return;
      document.dispatchEvent(new CustomEvent(ANSWER_EVENT, { detail: JSON.stringify([id, ok, payload]) }));
    });
    object.attach(documentMark);
    resolve(object);
  });
});
document.addEventListener(CALL_EVENT, function (event) {
  const [id, name, argsJson] = JSON.parse(event.detail);
  bridge.then(function (object) { object.invoke(documentMark, id, name, argsJson); });
});
})();
