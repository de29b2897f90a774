// Writing the clipboard. The engine lets a script write it from a click or key press of the
// user's in that script's own document (execCommand('copy') needs the document's transient
// user activation once JavascriptCanAccessClipboard is off), and a frame of another origin only
// from one in the frame. navigator.clipboard.writeText and write are refused outright with the
// setting off, so a wrapper in the top-level document's world writes what they were given through
// execCommand instead: the engine's own check of the user's activation decides, and a page
// script that tampers with the wrapper gains nothing it could not do with execCommand itself.
#include <QWebEnginePage>
#include <QWebEngineScriptCollection>

#include "window_shell/page_scripts.h"
#include "window_shell/window_parts.h"

namespace oru::shell {

void install_clipboard_writes(QWebEnginePage* page) {
  page->scripts().insert(top_level_document_script(QStringLiteral("ludora-clipboard-writer"),
                                                   QWebEngineScript::MainWorld, page_script(page_scripts::File::ClipboardWriter)));
}

}  // namespace oru::shell
