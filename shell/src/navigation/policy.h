#pragma once
// What the main web view does with an address, by its link class.
#include <atomic>
#include <functional>

#include "navigation/classify.h"
#include "url/url.h"

namespace oru::navigation {

enum class Verdict { Allow, Cancel };

// The actions that take time; both only start work elsewhere and return at once.
struct NavigationEffects {
  std::function<void(const url::Url&)> open_in_browser;
  std::function<void(const url::Url&)> open_in_main_window;
};

// A top-level navigation: Local and Site are allowed (and recorded in `on_site`),
// External goes to the system's handler, Blocked is dropped.
Verdict judge_navigation(const url::Url& address, const url::Url& site, std::atomic<bool>& on_site,
                         const NavigationEffects& effects);

// A request for a new window, which is always denied: a Site address is loaded in the
// main window instead, an External one goes to the system's handler.
void judge_new_window(const url::Url& address, const url::Url& site, const NavigationEffects& effects);

}  // namespace oru::navigation
