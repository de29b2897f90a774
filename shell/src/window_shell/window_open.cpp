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
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include "text/marked_report.h"
#include "window_shell/page_scripts.h"
#include "window_shell/window_open.h"

namespace oru::shell {

WindowOpens::WindowOpens(QWebEnginePage* page, Open open)
    : QObject(page), open_(std::move(open)), request_mark_(random_mark(QStringLiteral("ludora-window-open-"))) {
  using page_scripts::File;
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-window-open-wrapper"),
                                                   QWebEngineScript::MainWorld, page_script(File::WindowOpenWrapper)));
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-window-open-requester"), kWindowOpenWorld,
                                                   page_script(File::WindowOpenRequester).arg(request_mark_)));
}

bool WindowOpens::take_request(const QString& message) {
  // "<mark> <opener's origin> <address>"
  const std::string utf8 = message.toStdString();
  const text::MarkedReport report = text::read_marked_report(utf8, request_mark_.toStdString(), 2);
  if (!report.ours) return false;
  if (!report.fields.empty())
    open_(QString::fromUtf8(report.fields[1].data(), static_cast<qsizetype>(report.fields[1].size())),
          QString::fromUtf8(report.fields[0].data(), static_cast<qsizetype>(report.fields[0].size())));
  return true;
}

}  // namespace oru::shell
