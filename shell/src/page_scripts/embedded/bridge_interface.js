// The page's world of a local top-level document (%1 and %2: the local scheme and host):
// `__LUDORA__.core.invoke(name, args)` returns a promise of the answer, from the answers the
// document was given (PRESET, which the program passes in) while they hold, else from the bridge.
(function (PRESET) {
'use strict';
if (location.protocol !== '%1:' || location.host !== '%2' || window !== window.top) return;
// Shared with bridge_relay.js in the bridge's world: both worlds share the document, never their
// scripts.
const CALL_EVENT = 'ludora-bridge-call', ANSWER_EVENT = 'ludora-bridge-answer';
const pending = new Map();
let nextId = 1;
document.addEventListener(ANSWER_EVENT, function (event) {
  const [id, ok, payload] = JSON.parse(event.detail);
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  if (!ok) { call.reject(payload); return; }
  try { call.resolve(JSON.parse(payload)); } catch (e) { call.reject(String(e)); }
});
function invoke(command, args) {
  return new Promise(function (resolve, reject) {
    // Converted here, so that a name or arguments that cannot be converted reject the call.
    const name = String(command);
    const preset = Object.prototype.hasOwnProperty.call(PRESET, name) ? PRESET[name] : null;
    if (preset) {
      delete PRESET[name];
      if (Date.now() <= preset.validUntil) { resolve(preset.value); return; }
    }
    const argsJson = JSON.stringify(args === undefined ? {} : args);
    const id = nextId++;
    pending.set(id, { resolve: resolve, reject: reject });
    document.dispatchEvent(new CustomEvent(CALL_EVENT, { detail: JSON.stringify([id, name, argsJson]) }));
  });
}
Object.defineProperty(window, '__LUDORA__', {
  value: Object.freeze({ core: Object.freeze({ invoke: invoke }) }),
  enumerable: false, configurable: false, writable: false
});
})
