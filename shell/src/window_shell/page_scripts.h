#pragma once
// The program's own scripts in the pages, each in a world that no page script reaches.
#include <QString>
#include <QWebEngineScript>

#include "page_scripts/embedded.h"

namespace oru::shell {

// The program's own script worlds. The engine gives the bridge's world the channel transport; no
// page script reaches either of them, and the two never see each other's scripts.
inline constexpr quint32 kBridgeWorld = QWebEngineScript::UserWorld + 1;
inline constexpr quint32 kClipboardWorld = QWebEngineScript::UserWorld + 2;
inline constexpr quint32 kWindowOpenWorld = QWebEngineScript::UserWorld + 3;
inline constexpr quint32 kPlayerActsWorld = QWebEngineScript::UserWorld + 4;

// A script of the program's that runs as each top-level document is created, in `world`.
QWebEngineScript top_level_document_script(const QString& name, quint32 world, const QString& source);
// `prefix` and 128 random bits in hexadecimal: a mark that only the program's own worlds know.
QString random_mark(const QString& prefix);
// An embedded page script's or style sheet's text.
QString page_script(page_scripts::File file);

}  // namespace oru::shell
