/*
 * Chooses between loading a page again and showing the stopped page, and builds and recognises the
 * stopped page's address. Nothing is remembered here: the caller passes in the time of the
 * previous end.
 */
#include "window_behaviour/crash_recovery.h"

#include "navigation/local_origin.h"
#include "url/percent_encoding.h"

namespace oru::window_behaviour {

Recovery recover_from_renderer_end(std::optional<Clock::time_point> previous_end, Clock::time_point now,
                                   bool stopped_page_shown) {
  // False on a first end. Ends 29 s apart count as repeated; exactly 30 s apart do not.
  const bool repeated = previous_end && now - *previous_end < kRepeatedEndWindow;
  if (!repeated) return {RecoveryAction::LoadAgain};
  if (stopped_page_shown) return {RecoveryAction::ShowStoppedPage, kStoppedPageRetryDelay};
  return {RecoveryAction::ShowStoppedPage};
}

std::string stopped_page_address(std::string_view shown_address) {
  return std::string(navigation::kLocalOriginRoot) + std::string(kStoppedPagePath) + "?page=" +
         url::percent_encode(shown_address, url::EncodeSet::Component);
}

bool is_stopped_page(std::string_view address) {
  if (!address.starts_with(navigation::kLocalOriginRoot)) return false;
  address.remove_prefix(navigation::kLocalOriginRoot.size());
  if (!address.starts_with(kStoppedPagePath)) return false;
  const std::string_view rest = address.substr(kStoppedPagePath.size());
  // The path must end here: "stopped.html?page=x" matches, "stopped.html5" does not.
  return rest.empty() || rest.front() == '?' || rest.front() == '#';
}

}  // namespace oru::window_behaviour
