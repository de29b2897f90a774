/*
 * Turns the link class of an address into an action: the main view's own navigations get a
 * verdict, while a new window only has its address passed on or dropped.
 */
#include "navigation/policy.h"

namespace oru::navigation {

Verdict judge_navigation(const url::Url& address, const url::Url& site, std::atomic<bool>& on_site,
                         const NavigationEffects& effects) {
  switch (classify_link(address, site)) {
    case LinkClass::Local:
      on_site.store(false, std::memory_order_relaxed);
      return Verdict::Allow;
    case LinkClass::Site:
      on_site.store(true, std::memory_order_relaxed);
      return Verdict::Allow;
    case LinkClass::External:
      // `on_site` stays as it was here and for Blocked: a cancelled navigation leaves the current
      // page in place, so the flag must keep describing that page.
      effects.open_in_browser(address);
      return Verdict::Cancel;
    case LinkClass::Blocked:
      break;
  }
  return Verdict::Cancel;
}

void judge_new_window(const url::Url& address, const url::Url& site, const NavigationEffects& effects) {
  switch (classify_link(address, site)) {
    case LinkClass::Site:
      effects.open_in_main_window(address);
      break;
    case LinkClass::External:
      effects.open_in_browser(address);
      break;
    case LinkClass::Local:
    case LinkClass::Blocked:
      break;
  }
}

}  // namespace oru::navigation
