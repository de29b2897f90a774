#pragma once
// The set-up step that creates the main window, and its title handler.
#include <memory>

#include "lib/hand_overs.h"
#include "lib/page_commands.h"
#include "lib/permission_prompts.h"
#include "window_shell/shell.h"

namespace oru {

// What the main window's handlers share with the program's extensions and page commands.
struct MainWindowParts {
  std::shared_ptr<commands::ReturnAddress> return_address;
  std::shared_ptr<navigation::SystemOpeners> openers;
  std::shared_ptr<permissions::Prompts> prompts;
};

Status setup_main_window(const shell::AppHandle& app, const url::Url& site, const MainWindowParts& parts);

// The window's title becomes the page's, unchanged.
void apply_page_title(const shell::AppHandle& app, const std::string& title);

}  // namespace oru
