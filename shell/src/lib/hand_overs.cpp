#include "lib/hand_overs.h"

#include "navigation/hand_over.h"
#include "navigation/system_opener.h"

namespace oru::navigation {

namespace {

// The folders' opener: the same system hand-over and bounds, its own count and its own words.
struct FolderOpener {
  BrowserOpener opener;
};

// Hands `text` to the system's default handler through `opener` and its bounds.
void hand_to_system(const shell::AppHandle& app, BrowserOpener* opener, std::string text) {
  if (!opener) return;
  opener->hand_over(std::move(text), [&app](std::function<void()> job) { shell::spawn_blocking(app, std::move(job)); });
}

}  // namespace

void open_in_browser(const shell::AppHandle& app, const url::Url& address) {
  hand_to_system(app, shell::managed<BrowserOpener>(app).get(), url::href(address));
}

void open_folder(const shell::AppHandle& app, const std::string& folder) {
  const auto folders = shell::managed<FolderOpener>(app);
  hand_to_system(app, folders ? &folders->opener : nullptr, folder);
}

void open_in_main_window(const shell::AppHandle& app, const url::Url& address) {
  shell::spawn_task(app, [app, text = url::href(address)] {
    shell::post_to_ui(app, [app, text] {
      if (auto main = shell::find_window(app, "main")) shell::load_address(*main, text);
    });
  });
}

shell::Extension browser_opener_extension() {
  shell::Extension ext;
  ext.name = "opener";
  ext.setup = [](const shell::AppHandle& app, const config::AppConfig&) {
    const SystemHandOver system{open_with_default_handler, kLongestHandOver};
    shell::manage(app, std::make_shared<BrowserOpener>(system));
    shell::manage(app, std::make_shared<FolderOpener>(FolderOpener{BrowserOpener(system, {}, {}, HandedOver::Folders)}));
    return shell::success();
  };
  return ext;
}

}  // namespace oru::navigation
