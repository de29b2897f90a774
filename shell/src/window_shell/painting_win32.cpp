// Qt draws through Direct3D on Windows, whose own software adapter (WARP) stands in where there
// is no GPU: the engine's default is kept.
#include "window_shell/internal.h"

namespace oru::shell {
void choose_painting(QApplication&) {}
}  // namespace oru::shell
