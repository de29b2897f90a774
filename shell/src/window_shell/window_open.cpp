// window.open of the top-level document. The engine creates a whole page for each request
// before it asks the program, and makes the opener's script wait for it: a page that asks a
// thousand times holds its renderer for minutes. So the top-level document's window.open asks
// the program directly: a wrapper in the page's world hands the address to a script of ours in a
// world of its own, which tells the program in a console message that only it can write (it
// begins with a mark that no page script knows), with the document's own origin. The page gets
// null at once, as from a browser that opened the address elsewhere.
//
// A page script that calls around the wrapper reaches the engine, which refuses it unless the
// user is acting (JavascriptCanOpenWindows is off); whatever it hands the wrapper is judged as
// its own document's request. Frames have neither script: their requests are the engine's.
#include <QRegularExpression>
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include "window_shell/page_scripts.h"
#include "window_shell/window_open.h"

namespace oru::shell {

namespace {

constexpr const char* kEvent = R"js((function () {
'use strict';
if (window !== window.top) return;
const OPEN_EVENT = 'ludora-window-open';
)js";

// The page's world. A target other than a new window's (_self, a frame's name) stays the
// engine's to carry out.
constexpr const char* kPageWrapper = R"js(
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
)js";

// The program's world (%1: the request's mark). The address is resolved as window.open resolves
// it, against the document's base address; an empty one is about:blank.
constexpr const char* kRequester = R"js(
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
)js";

}  // namespace

WindowOpens::WindowOpens(QWebEnginePage* page, Open open)
    : QObject(page), open_(std::move(open)), request_mark_(random_mark(QStringLiteral("ludora-window-open-"))) {
  const QString event = QString::fromUtf8(kEvent);
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-window-open-wrapper"),
                                                   QWebEngineScript::MainWorld, event + QString::fromUtf8(kPageWrapper)));
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-window-open-requester"), kWindowOpenWorld,
                                                   event + QString::fromUtf8(kRequester).arg(request_mark_)));
}

bool WindowOpens::take_request(const QString& message) {
  if (!message.startsWith(request_mark_ + ' ')) return false;
  static const QRegularExpression kRequest(QStringLiteral("^(\\S+) (\\S+)$"));
  const QRegularExpressionMatch parts = kRequest.match(QStringView(message).mid(request_mark_.size() + 1));
  if (parts.hasMatch()) open_(parts.captured(2), parts.captured(1));
  return true;
}

}  // namespace oru::shell
