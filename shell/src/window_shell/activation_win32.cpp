// Bringing the window forward: on Windows the later start allows the first instance to take the
// foreground, and no token exists.
#include <QWindow>

#include "window_shell/platform.h"

namespace oru::shell {

void request_activation(QWindow& window, std::string_view) { window.requestActivate(); }

}  // namespace oru::shell
