#pragma once
// The window operations' physical pixels and Qt's logical ones, by window_state's rules (pixels.h).
#include <QPoint>
#include <QSize>
#include <cstdint>

#include "window_shell/shell.h"

class QScreen;

namespace oru::shell {

int to_logical(std::int64_t physical, double dpr);
Size to_physical(QSize logical, double dpr);
// A window's points are scaled with the window's screen.
Position to_physical(QPoint logical, const QScreen* screen);
// A physical point in the logical coordinates of the screen that shows it (or, on none, of
// `fallback`).
QPoint to_logical(Position physical, const QScreen* fallback);

}  // namespace oru::shell
