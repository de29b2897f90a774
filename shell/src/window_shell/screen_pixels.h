#pragma once
// The window operations' physical pixels and Qt's logical ones.
#include <QPoint>
#include <QSize>
#include <cstdint>

#include "window_shell/shell.h"

class QScreen;

namespace oru::shell {

int to_logical(std::int64_t physical, double dpr);
Size to_physical(QSize logical, double dpr);
// Qt scales each screen's coordinates about the screen's top-left corner, whose coordinates are
// the same in both systems; a window's points are scaled with the window's screen.
Position to_physical(QPoint logical, const QScreen* screen);
// A physical point in the logical coordinates of the screen that shows it (or, on none, of
// `fallback`): Qt, too, picks a window's screen by where the window is placed.
QPoint to_logical(Position physical, const QScreen* fallback);

}  // namespace oru::shell
