#include "lib/main_window.h"

#include "fatal/fatal.h"
#include "lib/hand_overs.h"
#include "lib/page_commands.h"
#include "lib/permission_prompts.h"

namespace oru {

Status setup_main_window(const shell::AppHandle& app, const url::Url& site, const MainWindowParts& parts) {
  const config::WindowEntry* entry = config::find_window_entry(shell::app_config(app), config::kMainWindowLabel);
  if (!entry) fatal_stop("в " + std::string(config::kConfigDocumentName) + " нет окна main");

  auto made = shell::window_builder(app, *entry);
  if (!made) return error(made.error());
  shell::WindowBuilder& builder = *made;
  // The decisions are pure and judged against the site address; the hand-overs hold the application.
  // The address the offline page leads back to is kept for the return_url command.
  builder.handlers.navigation = [return_address = parts.return_address, site](const navigation::EngineReport& report) {
    navigation::Action action = navigation::decide_navigation(report, site);
    if (action.kind == navigation::ActionKind::ShowOfflinePage) return_address->address = url::href(action.address);
    return action;
  };
  builder.handlers.open_in_browser = [app, openers = parts.openers](const url::Url& address) {
    navigation::open_in_browser(app, *openers, address);
  };
  builder.handlers.open_in_main_window = [app](const url::Url& address) {
    navigation::open_in_main_window(app, address);
  };
  builder.handlers.open_folder = [app, openers = parts.openers](const std::string& folder) {
    navigation::open_folder(app, *openers, folder);
  };
  builder.handlers.title_changed = [app](const std::string& title) { apply_page_title(app, title); };
  builder.handlers.permission = permissions::permission_handler(app, parts.prompts);
  builder.handlers.permission_now = permissions::permission_now_handler(app, parts.prompts);
  builder.handlers.site_permissions = permissions::site_permissions_handler(app, parts.prompts);

  return shell::create_window(app, std::move(builder));
}

void apply_page_title(const shell::AppHandle& app, const std::string& title) {
  // A window that is gone keeps no title: nothing to report.
  shell::set_title(app, title);
}

}  // namespace oru
