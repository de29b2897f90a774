// Qt draws through Direct3D on Windows, whose own software adapter (WARP) stands in where there
// is no GPU: the engine's default is kept.
#include "window_shell/platform.h"

namespace oru::shell {
window_behaviour::Painting choose_painting(QApplication&) { return window_behaviour::Painting::EngineDefault; }
void paint_views(window_behaviour::Painting, QWebEngineProfile&) {}
}  // namespace oru::shell
