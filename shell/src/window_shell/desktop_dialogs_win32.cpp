// Windows' own file dialog is Qt's native one already.
#include "window_shell/platform.h"

namespace oru::shell {

void add_desktop_dialogs_argument(std::vector<char*>&) {}

}  // namespace oru::shell
