// Windows windows take their icon from the program's own icon resource 32512, at the
// system's standard icon size.
#include <windows.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <string>

#include "diagnostics/standard_error.h"
#include "window_shell/platform.h"

namespace oru::shell {

QIcon default_window_icon(const config::AppConfig&) {
  int width = GetSystemMetrics(SM_CXICON);
  int height = GetSystemMetrics(SM_CYICON);
  if (width < 1) width = 32;
  if (height < 1) height = 32;
  auto* icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
  if (!icon) {
    diagnostics::write_error_line("failed to load the default window icon from the application icon resource: system error " +
                                  std::to_string(GetLastError()));
    return QIcon();
  }
  QIcon result(QPixmap::fromImage(QImage::fromHICON(icon)));
  DestroyIcon(icon);
  return result;
}

}  // namespace oru::shell
