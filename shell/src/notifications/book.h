#pragma once
// The book of the pages' notifications on their way to the desktop's notification service and
// back: which page notification is which notification of the desktop, what a tag replaces,
// which are closed to keep to the open limit, and what follows when the service comes or goes.
// It decides; the window shell carries out its effects and reports what the engine and the
// service said.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace oru::notifications {

// Notifications open at once, on the desktop as in the pages: the oldest is closed when another
// comes, and none is sent while as many are open or on their way to the service.
inline constexpr std::size_t kMaxOpen = 256;

using Serial = std::uint64_t;     // the program's number of a page's notification
using DesktopId = std::uint32_t;  // the service's number of one of its notifications; 0 is none

// Whether a notification service runs on the session bus or can be started there.
enum class Service { Unknown, Available, Missing };

// What the engine and the service report.
struct PageShows {
  Serial serial = 0;
  std::string tag;  // the page's origin and tag, empty without a tag: the same tag replaces
  bool icon_pending = false;  // its icon is being made ready; IconReady follows
};
struct IconReady {
  Serial serial = 0;
};
struct PageCloses {  // the page closed it (close()), or the engine let it go
  Serial serial = 0;
};
struct DesktopAnswered {  // the service's answer to the notification's sending
  Serial serial = 0;
  DesktopId id = 0;
};
struct SendingFailed {
  Serial serial = 0;
};
struct DesktopClosed {  // the service closed it: expired, dismissed, or closed on request
  DesktopId id = 0;
};
struct ActivationTokenGiven {  // the service's token for the click that follows
  DesktopId id = 0;
  std::string token;
};
struct DesktopClicked {  // the person clicked it (its default action)
  DesktopId id = 0;
};
struct ServiceGone {  // the running service ended; its notifications went with it
};
struct ServiceChanged {  // what the bus says now; Missing ends every notification
  Service service = Service::Unknown;
};
using Event = std::variant<PageShows, IconReady, PageCloses, DesktopAnswered, SendingFailed, DesktopClosed,
                           ActivationTokenGiven, DesktopClicked, ServiceGone, ServiceChanged>;

// What the window shell is to do, in order.
struct Send {  // send the page's notification to the service, in place of `replaces`
  Serial serial = 0;
  DesktopId replaces = 0;
  friend bool operator==(const Send&, const Send&) = default;
};
struct CloseOnDesktop {
  DesktopId id = 0;
  friend bool operator==(const CloseOnDesktop&, const CloseOnDesktop&) = default;
};
struct ShowInPage {  // the page's show event
  Serial serial = 0;
  friend bool operator==(const ShowInPage&, const ShowInPage&) = default;
};
struct ClickInPage {  // the window comes forward with the token, then the page's click event
  Serial serial = 0;
  std::string activation_token;  // empty when the service gave none
  friend bool operator==(const ClickInPage&, const ClickInPage&) = default;
};
struct CloseInPage {  // the page's close event; the book is done with it
  Serial serial = 0;
  friend bool operator==(const CloseInPage&, const CloseInPage&) = default;
};
struct Forget {  // done without an event: the page closed or replaced it itself
  Serial serial = 0;
  friend bool operator==(const Forget&, const Forget&) = default;
};
using Effect = std::variant<Send, CloseOnDesktop, ShowInPage, ClickInPage, CloseInPage, Forget>;

class NotificationBook {
 public:
  std::vector<Effect> apply(const Event& event);
  Service service() const { return service_; }

 private:
  enum class Stage { Waiting, Sending, Shown };
  struct Entry {
    Serial serial = 0;
    std::string tag;
    bool icon_pending = false;
    bool page_open = true;  // false: the page is done with it, but the service's answer is awaited
    Stage stage = Stage::Waiting;
    DesktopId id = 0;        // Shown: the service's number
    DesktopId replaces = 0;  // Waiting: the desktop's notification it takes the place of
    Serial after = 0;        // Waiting: sent once the predecessor it replaces has its number
    std::string activation_token;
  };

  Entry* find_serial(Serial serial);
  Entry* find_id(DesktopId id);
  Entry* heir_of(Serial serial);
  void erase(Serial serial);
  // Ends the page's side of `entry` with `page_effect`, and the desktop's as far as it can now.
  void end(Entry& entry, Effect page_effect, std::vector<Effect>& out);
  void send_what_may_go(std::vector<Effect>& out);

  void on(const PageShows& e, std::vector<Effect>& out);
  void on(const IconReady& e, std::vector<Effect>& out);
  void on(const PageCloses& e, std::vector<Effect>& out);
  void on(const DesktopAnswered& e, std::vector<Effect>& out);
  void on(const SendingFailed& e, std::vector<Effect>& out);
  void on(const DesktopClosed& e, std::vector<Effect>& out);
  void on(const ActivationTokenGiven& e, std::vector<Effect>& out);
  void on(const DesktopClicked& e, std::vector<Effect>& out);
  void on(const ServiceGone& e, std::vector<Effect>& out);
  void on(const ServiceChanged& e, std::vector<Effect>& out);

  Service service_ = Service::Unknown;
  std::vector<Entry> entries_;  // in the order the pages showed them
};

}  // namespace oru::notifications
