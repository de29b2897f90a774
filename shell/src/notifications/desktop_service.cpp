/*
 * Translates between the book and the bus: reports go in, and calls to make or events for the book
 * come out. After the bus opens, it asks whether the service's name has an owner, then, if not,
 * whether one can be started, and tells the book the result; later owner changes restart that
 * check. Send requests are held until the service's capabilities are answered, because they decide
 * how the body is written. The free functions choose the bus, sort errors, and prepare icon sizes
 * and tags.
 */
#include "notifications/desktop_service.h"

#include <algorithm>
#include <utility>

#include "notifications/desktop_text.h"

namespace oru::notifications {

namespace {

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The variable wins whenever it is set, without a look at whether that bus exists. Otherwise a
// runtime folder "/run/user/1000" gives "unix:path=/run/user/1000/bus", provided `exists` finds
// the socket's path.
SessionBus choose_session_bus(std::string_view bus_address_variable, std::string_view runtime_folder,
                              const std::function<bool(const std::string& path)>& exists) {
  if (!bus_address_variable.empty()) return {SessionBus::FromEnvironment, {}};
  if (runtime_folder.empty()) return {};
  const std::string user_bus = std::string(runtime_folder) + "/bus";
  if (!exists(user_bus)) return {};
  return {SessionBus::UserBus, "unix:path=" + user_bus};
}

// "org.freedesktop.DBus.Error.Spawn.ChildExited" counts as missing, while
// "org.freedesktop.DBus.Error.NoReply" does not, nor does a name outside the prefix or an empty
// one.
bool service_is_missing(std::string_view error_name) {
  constexpr std::string_view kPrefix = "org.freedesktop.DBus.Error.";
  if (!error_name.starts_with(kPrefix)) return false;
  const std::string_view error = error_name.substr(kPrefix.size());
  for (std::string_view missing : {"ServiceUnknown", "Disconnected", "NoServer", "UnknownObject", "UnknownInterface",
                                   "UnknownMethod", "NameHasNoOwner"})
    if (error == missing) return true;
  return error.starts_with("Spawn.");
}

IconSize desktop_icon_size(std::uint32_t width, std::uint32_t height) {
  if (width <= kMaxIconSide && height <= kMaxIconSide) return {width, height};
  const auto scaled = [](std::uint64_t side, std::uint64_t longer) {
    // The product is taken in 64 bits so that a large side cannot overflow. An icon of 320 × 200
    // becomes 128 × 80; one of 320 × 1 would round down to a height of 0 and is raised to 1.
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(side * kMaxIconSide / longer, 1));
  };
  if (width >= height) return {kMaxIconSide, scaled(height, width)};
  return {scaled(width, height), kMaxIconSide};
}

std::string book_tag(std::string_view origin, std::string_view tag) {
  if (tag.empty()) return {};
  // The space keeps pairs apart as long as the origin holds none: joined directly, "x:8" with "01"
  // and "x:80" with "1" would be the same tag.
  return std::string(origin) + ' ' + std::string(tag);
}

std::vector<Call> DesktopService::apply(const Report& report) {
  std::vector<Call> out;
  std::visit([&](const auto& r) { on(r, out); }, report);
  return out;
}

void DesktopService::on(const BusOpened& r, std::vector<Call>& out) {
  if (!r.connected) {
    out.push_back(TellBook{ServiceChanged{Service::Missing}});
    return;
  }
  // Whether a service runs or can be started, without starting it: a program that merely starts
  // must not start the desktop's notification daemon.
  out.push_back(AskWhetherOwned{owner_changes_});
}

void DesktopService::on(const OwnedAnswer& r, std::vector<Call>& out) {
  // The owner changed after the question was asked, and OwnerChanged has already dealt with the
  // newer state.
  if (r.asked != owner_changes_) return;
  // A failed call counts as no owner, so the second question decides.
  if (r.has_owner.value_or(false))
    out.push_back(TellBook{ServiceChanged{Service::Available}});
  else
    out.push_back(AskWhetherStartable{owner_changes_});
}

void DesktopService::on(const StartableAnswer& r, std::vector<Call>& out) {
  if (r.asked != owner_changes_) return;
  const bool startable = r.names && contains(*r.names, kServiceName);
  out.push_back(TellBook{ServiceChanged{startable ? Service::Available : Service::Missing}});
}

void DesktopService::on(const OwnerChanged& r, std::vector<Call>& out) {
  // Raised before anything is asked, so that the new question carries the new stamp and answers to
  // older ones are dropped.
  ++owner_changes_;
  capabilities_known_ = false;  // another service may say otherwise
  // Must come before the new state: the book first drops what the old service held, then sends
  // what waits to the new one.
  if (r.had_owner) out.push_back(TellBook{ServiceGone{}});
  if (r.has_owner)
    out.push_back(TellBook{ServiceChanged{Service::Available}});
  else
    out.push_back(AskWhetherStartable{owner_changes_});
}

void DesktopService::failed(std::string_view error_name, std::vector<Call>& out) {
  // Until its owner changes: a service that could not be started stays so.
  if (service_is_missing(error_name)) out.push_back(TellBook{ServiceChanged{Service::Missing}});
}

void DesktopService::on(const CapabilitiesAnswer& r, std::vector<Call>& out) {
  // Emptied before anything else, so that the next request to be held is again the first and asks
  // anew.
  std::vector<SendRequest> waiting = std::exchange(waiting_for_capabilities_, {});
  if (!r.capabilities && service_is_missing(r.error_name)) {
    failed(r.error_name, out);  // which ends what waits
    return;
  }
  // A service that cannot say is sent escaped text: plain text at worst shows the escapes.
  capabilities_known_ = r.capabilities.has_value();
  body_markup_ = !r.capabilities || contains(*r.capabilities, "body-markup");
  for (const SendRequest& request : waiting) out.push_back(notify_call(request));
}

void DesktopService::on(const NotifyAnswer& r, std::vector<Call>& out) {
  // A number of 0 is passed on as well; the book treats it as a failed sending.
  if (r.id) {
    out.push_back(TellBook{DesktopAnswered{r.serial, *r.id}});
    return;
  }
  out.push_back(TellBook{SendingFailed{r.serial}});
  failed(r.error_name, out);
}

void DesktopService::on(const ClosedSignal& r, std::vector<Call>& out) { out.push_back(TellBook{DesktopClosed{r.id}}); }

void DesktopService::on(const ActionSignal& r, std::vector<Call>& out) {
  // Other action keys are dropped, as notify_call offers just this one.
  if (r.action == kDefaultAction) out.push_back(TellBook{DesktopClicked{r.id}});
}

void DesktopService::on(const TokenSignal& r, std::vector<Call>& out) {
  out.push_back(TellBook{ActivationTokenGiven{r.id, r.token}});
}

void DesktopService::on(const SendRequest& r, std::vector<Call>& out) {
  if (capabilities_known_) {
    out.push_back(notify_call(r));
    return;
  }
  waiting_for_capabilities_.push_back(r);
  // Only the first held request asks. Three requests before the answer make one AskCapabilities,
  // and the answer then releases three Notify calls in their order.
  if (waiting_for_capabilities_.size() == 1) out.push_back(AskCapabilities{});
}

void DesktopService::on(const CloseRequest& r, std::vector<Call>& out) { out.push_back(CloseNotification{r.id}); }

// Reads `body_markup_`, so it is called only once the capabilities question has been answered,
// even if by an error. `expire_timeout` keeps its default of -1.
NotifyCall DesktopService::notify_call(const SendRequest& request) const {
  const DesktopText text = desktop_text(request.title, request.body, body_markup_);
  return {
      .serial = request.serial,
      .app_name = identity_.app_name,
      .replaces_id = request.replaces,
      .app_icon = identity_.desktop_entry,
      .summary = text.summary,
      .body = text.body,
      .actions = {std::string(kDefaultAction), request.action_label},
      .desktop_entry_hint = identity_.desktop_entry,
      .image_data_hint = request.with_icon,
  };
}

}  // namespace oru::notifications
