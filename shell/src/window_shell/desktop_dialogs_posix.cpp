// The desktop's own file chooser where it offers one: Qt's xdg-desktop-portal theme asks the
// portal service (org.freedesktop.portal.FileChooser) for the page's file choices when the
// session bus has it, and keeps the desktop's own theme, with Qt's file dialog, otherwise. A
// theme the user chose (QT_QPA_PLATFORMTHEME) stays theirs. The choice travels as Qt's own
// command-line option, not in the environment the programs the window starts inherit.
#include <QtGlobal>

#include "window_shell/platform.h"

namespace oru::shell {

void add_desktop_dialogs_argument(std::vector<char*>& arguments) {
  static char option[] = "-platformtheme";
  static char theme[] = "xdgdesktopportal";
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME")) return;
  arguments.push_back(option);
  arguments.push_back(theme);
}

}  // namespace oru::shell
