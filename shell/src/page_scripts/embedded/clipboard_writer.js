// The page's world of a top-level document: writeText and write, which the engine refuses outright
// without JavascriptCanAccessClipboard, write what they were given through execCommand('copy'),
// which the engine carries out only while the user acts in this document. Only text and HTML:
// what a copy event's data carries.
(function () {
'use strict';
if (window !== window.top || typeof Clipboard !== 'function') return;
const REFUSAL = 'Write permission denied.';
const TYPES = ['text/plain', 'text/html'];
// Puts `data` (type: text) on the clipboard through a copy command, which the engine carries out
// only while the user acts in this document; true if it did.
function copy(data) {
  let copied = false;
  const put = function (event) {
    for (const type of Object.keys(data)) event.clipboardData.setData(type, data[type]);
    event.preventDefault();
    event.stopImmediatePropagation();
    copied = true;
  };
  document.addEventListener('copy', put, true);
  try {
    document.execCommand('copy');
  } finally {
    document.removeEventListener('copy', put, true);
  }
  return copied;
}
function refused(error) {
  return error instanceof DOMException && error.name === 'NotAllowedError' && error.message === REFUSAL;
}
function define(name, method) {
  Object.defineProperty(Clipboard.prototype, name, { value: method, writable: true, enumerable: true, configurable: true });
}
const writeText = Clipboard.prototype.writeText;
if (typeof writeText === 'function') {
  define('writeText', { writeText: function (text) {
    const data = { 'text/plain': String(text) };
    return writeText.apply(this, arguments).catch(function (refusal) {
      if (!refused(refusal) || !copy(data)) throw refusal;
    });
  } }.writeText);
}
const write = Clipboard.prototype.write;
if (typeof write === 'function') {
  define('write', { write: function (items) {
    return write.apply(this, arguments).catch(function (refusal) {
      const item = refused(refusal) && items && items[0];
      if (!item || typeof item.getType !== 'function') throw refusal;
      const types = Array.from(item.types).filter(function (type) { return TYPES.includes(type); });
      if (types.length === 0) throw refusal;
      return Promise.all(types.map(function (type) { return item.getType(type).then(function (blob) { return blob.text(); }); }))
        .then(function (texts) {
          const data = {};
          types.forEach(function (type, i) { data[type] = texts[i]; });
          if (!copy(data)) throw refusal;
        });
    });
  } }.write);
}
})();
