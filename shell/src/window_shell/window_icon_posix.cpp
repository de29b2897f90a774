// Linux desktops find the icon in the installed icon theme; the built-in image serves
// when the program runs uninstalled.
#include <QIcon>

#include "window_shell/platform.h"

namespace oru::shell {

QIcon default_window_icon(const config::AppConfig& config) {
  QIcon fallback(QStringLiteral(":/ludora/icons/128x128.png"));
  fallback.addFile(QStringLiteral(":/ludora/icons/32x32.png"));
  return QIcon::fromTheme(QString::fromStdString(config.identifier), fallback);
}

}  // namespace oru::shell
