/*
 * Passes addresses and folders to the system's default handler, and addresses to the main window.
 * The extension's set-up fills the two openers in the shared SystemOpeners; a later call picks one
 * of them and gives it a function that starts a job on the blocking pool. Loading in the main
 * window goes through the UI queue instead.
 */
#include "lib/hand_overs.h"

#include "navigation/hand_over.h"
#include "navigation/system_opener.h"

namespace oru::navigation {

namespace {

// Hands `text` to the system's default handler through `opener` and its bounds.
void hand_to_system(const shell::AppHandle& app, std::optional<BrowserOpener>& opener, std::string text) {
  if (!opener) return;
  opener->hand_over(std::move(text), [&app](std::function<void()> job) { shell::spawn_blocking(app, std::move(job)); });
}

}  // namespace

void open_in_browser(const shell::AppHandle& app, SystemOpeners& openers, const url::Url& address) {
  hand_to_system(app, openers.addresses, url::href(address));
}

void open_folder(const shell::AppHandle& app, SystemOpeners& openers, const std::string& folder) {
  hand_to_system(app, openers.folders, folder);
}

void open_in_main_window(const shell::AppHandle& app, const url::Url& address) {
  // Out of the engine's signal, which asked about another navigation.
  shell::post_to_ui(app, [app, text = url::href(address)] { shell::load_address(app, text); });
}

shell::Extension browser_opener_extension(std::shared_ptr<SystemOpeners> openers) {
  shell::Extension ext;
  ext.name = "opener";
  ext.setup = [openers](const shell::AppHandle&, const config::AppConfig&) {
    const SystemHandOver system{open_with_default_handler, kLongestHandOver};
    openers->addresses.emplace(system);
    // The addresses' opener leaves the last three arguments to their defaults; here they are
    // spelled out to reach the last one.
    openers->folders.emplace(system, WriteLine{}, OpenerClock{}, HandedOver::Folders);
    return shell::success();
  };
  return ext;
}

}  // namespace oru::navigation
