/*
 * Hands addresses to the system's opener or the main window. The extension's setup stores the
 * opener with the application, where later blocking jobs look it up. Both paths capture the
 * address as text, so no job refers to the caller's Url.
 */
#include "navigation/handlers.h"

#include <cstdio>

#include "navigation/system_opener.h"

namespace oru::navigation {

namespace {

// What the browser opener extension leaves with the application.
struct BrowserOpener {
  // An empty result means success; otherwise it holds the reason for the failure.
  std::function<std::optional<std::string>(const std::string&)> open;
};

}  // namespace

void open_in_browser(const shell::AppHandle& app, const url::Url& address) {
  shell::spawn_blocking(app, [app, text = url::href(address)] {
    const auto opener = shell::managed<BrowserOpener>(app);
    // Without the extension's setup, the address is dropped with no line written.
    if (!opener) return;
    if (auto error = opener->open(text)) {
      const std::string line = "не открыть " + text + " в браузере: " + *error + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    }
  });
}

void open_in_main_window(const shell::AppHandle& app, const url::Url& address) {
  shell::spawn_task(app, [app, text = url::href(address)] {
    shell::post_to_ui(app, [app, text] {
      // Looked up only once on the UI thread, so a window gone since the request is simply not
      // found.
      if (auto main = shell::find_window(app, "main")) shell::load_address(*main, text);
    });
  });
}

shell::Extension browser_opener_extension() {
  shell::Extension ext;
  ext.name = "opener";
  ext.setup = [](const shell::AppHandle& app, const config::AppConfig&) {
    shell::manage(app, std::make_shared<BrowserOpener>(BrowserOpener{open_with_default_handler}));
    return shell::success();
  };
  return ext;
}

}  // namespace oru::navigation
