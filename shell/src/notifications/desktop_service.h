#pragma once
// The desktop's notification service as the program talks to it over the session bus
// (freedesktop Desktop Notifications 1.2): whether a service runs or can be started, followed
// through the name's owner changes without ever starting one by merely asking; the service's
// capabilities, asked once per service before the first notification; the Notify call's
// arguments and hints; and the service's signals as the book's events. The window shell makes
// the calls and reports their answers; nothing here touches the bus.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "notifications/book.h"

namespace oru::notifications {

inline constexpr std::string_view kServiceName = "org.freedesktop.Notifications";
inline constexpr std::string_view kDefaultAction = "default";

// The bus the program talks to: the one named by DBUS_SESSION_BUS_ADDRESS, else the session
// manager's "$XDG_RUNTIME_DIR/bus" when it exists, else none (never a bus started for the
// program, which libdbus would otherwise launch for the display).
struct SessionBus {
  enum Kind { FromEnvironment, UserBus, None } kind = None;
  std::string address;  // UserBus: the D-Bus address of the user's bus
  friend bool operator==(const SessionBus&, const SessionBus&) = default;
};
SessionBus choose_session_bus(std::string_view bus_address_variable, std::string_view runtime_folder,
                              const std::function<bool(const std::string& path)>& exists);

// Whether an error of a call says that no service can be reached (none runs, none could be
// started, the bus is gone, or what owns the name is no notification service), rather than
// that one call failed. `error_name` is the D-Bus error name.
bool service_is_missing(std::string_view error_name);

// The arguments of a Notify call, in the protocol's order, and the hints the program gives.
struct NotifyCall {
  Serial serial = 0;  // the book's notification it sends
  std::string app_name;
  DesktopId replaces_id = 0;
  std::string app_icon;
  std::string summary;
  std::string body;
  std::vector<std::string> actions;  // pairs of action key and label
  std::string desktop_entry_hint;    // "desktop-entry"
  bool image_data_hint = false;      // "image-data": the page's icon goes with it
  std::int32_t expire_timeout = -1;  // as the service chooses
  friend bool operator==(const NotifyCall&, const NotifyCall&) = default;
};

// What the program is to do on the bus, or tell the book, in order. `asked` stamps a question
// about the name's owner; its answer comes back with the same stamp.
struct AskWhetherOwned {  // NameHasOwner
  unsigned asked = 0;
  friend bool operator==(const AskWhetherOwned&, const AskWhetherOwned&) = default;
};
struct AskWhetherStartable {  // ListActivatableNames
  unsigned asked = 0;
  friend bool operator==(const AskWhetherStartable&, const AskWhetherStartable&) = default;
};
struct AskCapabilities {  // GetCapabilities; this may start the service
  friend bool operator==(const AskCapabilities&, const AskCapabilities&) = default;
};
struct CloseNotification {
  DesktopId id = 0;
  friend bool operator==(const CloseNotification&, const CloseNotification&) = default;
};
struct TellBook {
  Event event;
};
using Call = std::variant<AskWhetherOwned, AskWhetherStartable, AskCapabilities, NotifyCall, CloseNotification, TellBook>;

// What the bus answered or the service sent. An error answer carries the error's name.
struct BusOpened {
  bool connected = false;
};
struct OwnedAnswer {
  unsigned asked = 0;
  std::optional<bool> has_owner;  // none: the call failed
};
struct StartableAnswer {
  unsigned asked = 0;
  std::optional<std::vector<std::string>> names;  // none: the call failed
};
struct OwnerChanged {
  bool had_owner = false;
  bool has_owner = false;
};
struct CapabilitiesAnswer {
  std::optional<std::vector<std::string>> capabilities;
  std::string error_name;  // when there are none
};
struct NotifyAnswer {
  Serial serial = 0;
  std::optional<DesktopId> id;
  std::string error_name;  // when there is none
};
struct ClosedSignal {  // NotificationClosed
  DesktopId id = 0;
};
struct ActionSignal {  // ActionInvoked
  DesktopId id = 0;
  std::string action;
};
struct TokenSignal {  // ActivationToken
  DesktopId id = 0;
  std::string token;
};
// What the book asks for.
struct SendRequest {
  Serial serial = 0;
  DesktopId replaces = 0;
  std::string title;
  std::string body;
  bool with_icon = false;
  std::string action_label;  // the default action's, for the services that show it
};
struct CloseRequest {
  DesktopId id = 0;
};
using Report = std::variant<BusOpened, OwnedAnswer, StartableAnswer, OwnerChanged, CapabilitiesAnswer, NotifyAnswer,
                            ClosedSignal, ActionSignal, TokenSignal, SendRequest, CloseRequest>;

class DesktopService {
 public:
  struct Identity {
    std::string app_name;
    std::string desktop_entry;  // the desktop entry's name, also the notifications' icon
  };
  explicit DesktopService(Identity identity) : identity_(std::move(identity)) {}

  std::vector<Call> apply(const Report& report);

 private:
  void on(const BusOpened& r, std::vector<Call>& out);
  void on(const OwnedAnswer& r, std::vector<Call>& out);
  void on(const StartableAnswer& r, std::vector<Call>& out);
  void on(const OwnerChanged& r, std::vector<Call>& out);
  void on(const CapabilitiesAnswer& r, std::vector<Call>& out);
  void on(const NotifyAnswer& r, std::vector<Call>& out);
  void on(const ClosedSignal& r, std::vector<Call>& out);
  void on(const ActionSignal& r, std::vector<Call>& out);
  void on(const TokenSignal& r, std::vector<Call>& out);
  void on(const SendRequest& r, std::vector<Call>& out);
  void on(const CloseRequest& r, std::vector<Call>& out);
  void failed(std::string_view error_name, std::vector<Call>& out);
  NotifyCall notify_call(const SendRequest& request) const;

  Identity identity_;
  // Counts the changes of the service's owner: an answer about an owner that has changed since
  // it was asked for says nothing any more.
  unsigned owner_changes_ = 0;
  bool capabilities_known_ = false;
  bool body_markup_ = true;  // the service reads the body as markup: escape it
  std::vector<SendRequest> waiting_for_capabilities_;
};

// The engine hands icons of up to 320 pixels; desktops show far smaller ones.
inline constexpr std::uint32_t kMaxIconSide = 128;
struct IconSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const IconSize&, const IconSize&) = default;
};
// The size a page's icon of `width` × `height` goes to the desktop at: as it is when both sides
// fit kMaxIconSide, else scaled down to fit, its proportions kept, at least a pixel a side.
IconSize desktop_icon_size(std::uint32_t width, std::uint32_t height);

// The book's tag of a page's notification: the same tag of the same origin replaces (WHATWG
// Notifications API); none without a tag.
std::string book_tag(std::string_view origin, std::string_view tag);

}  // namespace oru::notifications
