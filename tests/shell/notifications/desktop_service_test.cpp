/*
 * Checks the side that speaks with the desktop's notification service over D-Bus, without a bus:
 * reports go into a DesktopService and the calls it returns are compared. Calls for the bus and
 * events for the notification book come out in one list, so their order is checked too. Between
 * reports the service remembers which questions are still current, what capabilities it knows and
 * which requests wait. The remaining tests check the plain functions beside it: error names, the
 * choice of the session bus, icon sizes and tags.
 */
#include "notifications/desktop_service.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace oru::notifications {
namespace {

std::string describe(const Event& event) {
  std::ostringstream out;
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ServiceChanged>)
          out << (e.service == Service::Available ? "Available" : e.service == Service::Missing ? "Missing" : "Unknown");
        if constexpr (std::is_same_v<E, ServiceGone>) out << "Gone";
        if constexpr (std::is_same_v<E, DesktopAnswered>) out << "Answered(" << e.serial << " as " << e.id << ")";
        if constexpr (std::is_same_v<E, SendingFailed>) out << "Failed(" << e.serial << ")";
        if constexpr (std::is_same_v<E, DesktopClosed>) out << "Closed(" << e.id << ")";
        if constexpr (std::is_same_v<E, DesktopClicked>) out << "Clicked(" << e.id << ")";
        if constexpr (std::is_same_v<E, ActivationTokenGiven>) out << "Token(" << e.id << " '" << e.token << "')";
        // The page's own events share one text that no case expects, so a case fails if the
        // service ever hands one to the book.
        if constexpr (std::is_same_v<E, PageShows> || std::is_same_v<E, IconReady> || std::is_same_v<E, PageCloses>)
          out << "a page's event";
      },
      event);
  return out.str();
}

std::string describe(const std::vector<Call>& calls) {
  std::ostringstream out;
  for (const Call& call : calls) {
    // The position is 0 until something has been written, so the comma comes only between calls.
    if (out.tellp() > 0) out << ", ";
    std::visit(
        [&](const auto& c) {
          using C = std::decay_t<decltype(c)>;
          // The number ties a question to the state it was asked in; the answer has to bring the
          // same one back to be used.
          if constexpr (std::is_same_v<C, AskWhetherOwned>) out << "NameHasOwner#" << c.asked;
          if constexpr (std::is_same_v<C, AskWhetherStartable>) out << "ListActivatableNames#" << c.asked;
          if constexpr (std::is_same_v<C, AskCapabilities>) out << "GetCapabilities";
          // Only the serial and the body as sent are printed; the other arguments are compared
          // whole in NotifyCarriesTheProtocolsArgumentsAndHints.
          if constexpr (std::is_same_v<C, NotifyCall>) out << "Notify(" << c.serial << " '" << c.body << "')";
          if constexpr (std::is_same_v<C, CloseNotification>) out << "CloseNotification(" << c.id << ")";
          // Uses the overload for events above, so two events for the book read "book:Gone,
          // book:Available".
          if constexpr (std::is_same_v<C, TellBook>) out << "book:" << describe(c.event);
        },
        call);
  }
  return out.str();
}

const std::vector<std::string> kWithService = {"org.freedesktop.DBus", "org.freedesktop.Notifications"};
// The second name begins with the service's name, so a search by prefix would wrongly find the
// service here.
const std::vector<std::string> kWithoutService = {"org.freedesktop.DBus", "org.freedesktop.Notifications.Other"};
constexpr const char* kServiceUnknown = "org.freedesktop.DBus.Error.ServiceUnknown";
// A failure that does not mean the service is missing: the notification fails, but the book is not
// told Missing.
constexpr const char* kNoReply = "org.freedesktop.DBus.Error.NoReply";

// Only the serial and the body vary, as only they show in the text of a Notify call. The default
// body has nothing to escape, so it reads the same with and without markup.
SendRequest request(Serial serial, std::string body = "b") { return {serial, 0, "t", std::move(body), false, "Open"}; }

// What the bus or the book reports, and the calls that follow (nothing when empty).
struct Step {
  Report report;
  std::string calls;
};

// Each change of owner makes earlier questions out of date. The first question carries 0; after
// two changes the next carries 2, so the answers numbered 0 and 1 lead to no call and only the one
// numbered 2 decides, here for Missing.
TEST(DesktopService, FollowsTheServiceAndItsCalls) {
  // Requests that come before the capabilities are known wait in order, and only the first of them
  // asks. With "body-markup" the body is escaped, without it the body goes unchanged, and after a
  // failed answer it is escaped as well. A good answer is kept until the owner changes; after a
  // failed one the next request asks again. If the failure means that the service is missing, the
  // waiting requests get no Notify at all.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"no bus: no service, and nothing is asked",
       {{BusOpened{false}, "book:Missing"}}},
      {"a running service is there",
       {{BusOpened{true}, "NameHasOwner#0"}, {OwnedAnswer{0, true}, "book:Available"}}},
      {"none runs: one that the bus can start counts, without starting it",
       {{BusOpened{true}, "NameHasOwner#0"},
        {OwnedAnswer{0, false}, "ListActivatableNames#0"},
        {StartableAnswer{0, kWithService}, "book:Available"}}},
      {"none runs and none can be started; a failed question counts as none",
       {{BusOpened{true}, "NameHasOwner#0"},
        {OwnedAnswer{0, std::nullopt}, "ListActivatableNames#0"},
        {StartableAnswer{0, kWithoutService}, "book:Missing"},
        {StartableAnswer{0, std::nullopt}, "book:Missing"}}},
      {"an answer about an owner that changed since it was asked says nothing",
       {{BusOpened{true}, "NameHasOwner#0"},
        {OwnerChanged{false, true}, "book:Available"},
        {OwnedAnswer{0, false}, ""},
        {OwnerChanged{true, false}, "book:Gone, ListActivatableNames#2"},
        {StartableAnswer{1, kWithService}, ""},
        {StartableAnswer{2, kWithoutService}, "book:Missing"}}},
      {"another service takes the name: the old one's notifications are gone, the new one is there",
       {{BusOpened{true}, "NameHasOwner#0"}, {OwnerChanged{true, true}, "book:Gone, book:Available"}}},
      {"the capabilities are asked once, before the first notification; those waiting go out then",
       {{BusOpened{true}, "NameHasOwner#0"},
        {OwnedAnswer{0, true}, "book:Available"},
        {request(1, "a & b"), "GetCapabilities"},
        {request(2, "<i>"), ""},
        {CapabilitiesAnswer{{{"actions", "body-markup"}}, ""}, "Notify(1 'a &amp; b'), Notify(2 '&lt;i&gt;')"},
        {request(3, "c<d"), "Notify(3 'c&lt;d')"}}},
      {"a service that reads no markup gets the body as it is",
       {{request(1, "a & b"), "GetCapabilities"}, {CapabilitiesAnswer{{{"actions"}}, ""}, "Notify(1 'a & b')"}}},
      {"a service that cannot say its capabilities gets escaped text, and is asked again next time",
       {{request(1, "<b>"), "GetCapabilities"},
        {CapabilitiesAnswer{std::nullopt, kNoReply}, "Notify(1 '&lt;b&gt;')"},
        {request(2), "GetCapabilities"}}},
      {"a service that cannot be reached for its capabilities is missing, and what waited is dropped",
       {{request(1), "GetCapabilities"},
        {request(2), ""},
        {CapabilitiesAnswer{std::nullopt, kServiceUnknown}, "book:Missing"},
        {request(3), "GetCapabilities"}}},
      {"a new owner of the name is asked for its capabilities again",
       {{request(1), "GetCapabilities"},
        {CapabilitiesAnswer{{{"body-markup"}}, ""}, "Notify(1 'b')"},
        {OwnerChanged{true, true}, "book:Gone, book:Available"},
        {request(2), "GetCapabilities"}}},
      {"the service's answers and signals go to the book; only the default action is a click",
       {{NotifyAnswer{1, 7, ""}, "book:Answered(1 as 7)"},
        {NotifyAnswer{2, std::nullopt, kNoReply}, "book:Failed(2)"},
        {NotifyAnswer{3, std::nullopt, "org.freedesktop.DBus.Error.Spawn.ChildExited"}, "book:Failed(3), book:Missing"},
        {TokenSignal{7, "tok"}, "book:Token(7 'tok')"},
        {ActionSignal{7, "default"}, "book:Clicked(7)"},
        {ActionSignal{7, "other"}, ""},
        {ClosedSignal{7}, "book:Closed(7)"},
        {CloseRequest{8}, "CloseNotification(8)"}}},
  };
  for (const auto& c : cases) {
    // A new service for each case, as the question number, the capabilities and the waiting
    // requests would otherwise carry over.
    DesktopService service({"Ludora", "com.oru.desktop"});
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(describe(service.apply(c.steps[i].report)), c.steps[i].calls) << c.name << ", step " << i + 1;
  }
}

TEST(DesktopService, NotifyCarriesTheProtocolsArgumentsAndHints) {
  // The request and the answer after it settle the capabilities before the table starts, so that
  // each request below gives exactly one Notify at once. As markup is among them, the expected
  // bodies are escaped.
  DesktopService service({"Ludora", "com.oru.desktop"});
  (void)service.apply(request(1));
  (void)service.apply(CapabilitiesAnswer{{{"body-markup", "actions"}}, ""});
  const struct {
    const char* name;
    SendRequest request;
    // The line break in the title becomes a space, the angle brackets in the body become entities,
    // and the label of the button follows the key "default", the one action that counts as a
    // click.
    NotifyCall call;
  } cases[] = {
      {"a new one, with its icon",
       {4, 0, "Ход\nигрока", "Ваш <ход>", true, "Открыть"},
       {4, "Ludora", 0, "com.oru.desktop", "Ход игрока", "Ваш &lt;ход&gt;", {"default", "Открыть"}, "com.oru.desktop",
        true, -1}},
      {"a replacement, without an icon",
       {5, 17, "t", "b", false, "Open"},
       {5, "Ludora", 17, "com.oru.desktop", "t", "b", {"default", "Open"}, "com.oru.desktop", false, -1}},
  };
  for (const auto& c : cases) {
    const std::vector<Call> calls = service.apply(c.request);
    // Stops the test before calls[0] is read from an empty list; the check for null below does the
    // same for a call of another type.
    ASSERT_EQ(calls.size(), 1u) << c.name;
    const auto* call = std::get_if<NotifyCall>(&calls[0]);
    ASSERT_NE(call, nullptr) << c.name;
    EXPECT_EQ(*call, c.call) << c.name;
  }
}

TEST(DesktopService, ErrorsThatMeanNoService) {
  const std::set<std::string> missing = {
      "org.freedesktop.DBus.Error.ServiceUnknown",   "org.freedesktop.DBus.Error.Disconnected",
      "org.freedesktop.DBus.Error.NoServer",         "org.freedesktop.DBus.Error.UnknownObject",
      "org.freedesktop.DBus.Error.UnknownInterface", "org.freedesktop.DBus.Error.UnknownMethod",
      "org.freedesktop.DBus.Error.NameHasNoOwner",   "org.freedesktop.DBus.Error.Spawn.ExecFailed",
      "org.freedesktop.DBus.Error.Spawn.ServiceNotFound"};
  for (const std::string& name : missing) EXPECT_TRUE(service_is_missing(name)) << name;
  // These mark the edges of the rule: the bare Spawn name with nothing after it, a known ending
  // under another prefix or under none, and the empty name are not taken for a missing service.
  for (const char* name : {"org.freedesktop.DBus.Error.NoReply", "org.freedesktop.DBus.Error.Timeout",
                           "org.freedesktop.DBus.Error.AccessDenied", "org.freedesktop.DBus.Error.InvalidArgs",
                           "org.freedesktop.DBus.Error.Spawn", "org.example.Error.ServiceUnknown", "ServiceUnknown", ""})
    EXPECT_FALSE(service_is_missing(name)) << name;
}

TEST(DesktopService, ChoosesTheSessionsBusOnly) {
  // Stands in for the file system with a single existing path, so the result does not depend on
  // the machine that runs the test.
  const auto exists = [](const std::string& path) { return path == "/run/user/1000/bus"; };
  const struct {
    const char* name;
    const char* address_variable;
    const char* runtime_folder;
    // An address in the environment wins even where the runtime folder has a bus, as in the first
    // row. The empty value means that no bus was chosen.
    SessionBus bus;
  } cases[] = {
      {"the environment names one", "unix:path=/tmp/b", "/run/user/1000", {SessionBus::FromEnvironment, ""}},
      {"the session manager's", "", "/run/user/1000", {SessionBus::UserBus, "unix:path=/run/user/1000/bus"}},
      {"a runtime folder without a bus", "", "/run/user/1001", {}},
      {"no runtime folder: never a bus of its own", "", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_session_bus(c.address_variable, c.runtime_folder, exists), c.bus) << c.name;
}

TEST(DesktopService, IconsGoAtMost128PixelsASide) {
  const struct {
    std::uint32_t width, height;
    // The longer side is brought down to 128 and the other scaled with it, rounded down but never
    // below 1: 129x128 gives 128 * 128 / 129 = 127, 300x7 gives 2, and 4000x1 would give 0 and
    // becomes 1. Smaller icons are not enlarged.
    IconSize sent;
  } cases[] = {
      {96, 96, {96, 96}},     {128, 128, {128, 128}}, {129, 128, {128, 127}}, {320, 320, {128, 128}},
      {320, 160, {128, 64}},  {160, 320, {64, 128}},  {300, 7, {128, 2}},     {4000, 1, {128, 1}},
      {1, 4000, {1, 128}},    {1, 1, {1, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(desktop_icon_size(c.width, c.height), c.sent) << c.width << "x" << c.height;
}

// The origin in front keeps one site from replacing another's notification with the same tag. An
// empty tag has to stay empty: with the origin added, all untagged notifications of a site would
// share a tag and replace each other in the book.
TEST(DesktopService, BookTagsAreTheOriginsOwn) {
  EXPECT_EQ(book_tag("https://a.example", "turn"), "https://a.example turn");
  EXPECT_NE(book_tag("https://a.example", "turn"), book_tag("https://b.example", "turn"));
  EXPECT_EQ(book_tag("https://a.example", ""), "") << "no tag replaces nothing";
}

}  // namespace
}  // namespace oru::notifications
