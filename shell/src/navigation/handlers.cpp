#include "navigation/handlers.h"

#include <cstdio>

#include "navigation/policy.h"
#include "navigation/system_opener.h"
#include "site/site_address.h"

namespace oru::navigation {

namespace {

// What the browser opener extension leaves with the application.
struct BrowserOpener {
  std::function<std::optional<std::string>(const std::string&)> open;
};

NavigationEffects effects_for(const shell::AppHandle& app) {
  return {[app](const url::Url& a) { open_in_browser(app, a); },
          [app](const url::Url& a) { open_in_main_window(app, a); }};
}

}  // namespace

std::function<shell::NavigationDecision(const url::Url&)> navigation_handler(shell::AppHandle app, OnSite on_site) {
  return [effects = effects_for(app), on_site](const url::Url& address) {
    return judge_navigation(address, site::site_address(), *on_site, effects) == Verdict::Allow
               ? shell::NavigationDecision::Allow
               : shell::NavigationDecision::Cancel;
  };
}

std::function<void(const url::Url&)> new_window_handler(shell::AppHandle app) {
  return [effects = effects_for(app)](const url::Url& address) {
    judge_new_window(address, site::site_address(), effects);
  };
}

void open_in_browser(const shell::AppHandle& app, const url::Url& address) {
  shell::spawn_blocking(app, [app, text = url::href(address)] {
    const auto opener = shell::managed<BrowserOpener>(app);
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
