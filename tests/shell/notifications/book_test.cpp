/*
 * Drives the notification book with sequences of events and compares the effects it returns, in
 * content and in order. The cases are tables of steps, put together with small helpers for the
 * usual beginnings: service available, notification shown, many sent. The book keeps its state
 * from step to step, so a step makes sense only after those before it, and each case starts with a
 * new book. Effects are compared as text, which keeps a failed step readable. A last test follows
 * the service state that the book reports.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "notifications/book.h"

namespace oru::notifications {
namespace {

// A type without a branch here would come out as an empty string, so a new effect needs its own
// line before a case can tell it from nothing.
std::string describe(const Effect& effect) {
  std::ostringstream out;
  // The visitor gets a const reference, so the type has to be stripped of both before the
  // comparisons below; otherwise no branch would match.
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        // A `replaces` of 0 marks a new notification; another number is a desktop id. "Send(2
        // replacing 7)" puts serial 2 in the place of desktop notification 7.
        if constexpr (std::is_same_v<E, Send>) out << "Send(" << e.serial << " replacing " << e.replaces << ")";
        // This number is the desktop's id, while the page's effects print the serial: serial 1
        // shown as 7 is closed by CloseOnDesktop(7) and CloseInPage(1).
        if constexpr (std::is_same_v<E, CloseOnDesktop>) out << "CloseOnDesktop(" << e.id << ")";
        if constexpr (std::is_same_v<E, ShowInPage>) out << "ShowInPage(" << e.serial << ")";
        // The quotes keep an empty token visible: a second click without a new token prints token
        // ''.
        if constexpr (std::is_same_v<E, ClickInPage>)
          out << "ClickInPage(" << e.serial << " token '" << e.activation_token << "')";
        // The cases expect CloseInPage when the end comes from outside the page (the desktop, the
        // service, a failed sending or the limit), and Forget when the page closes the
        // notification or replaces it by its tag.
        if constexpr (std::is_same_v<E, CloseInPage>) out << "CloseInPage(" << e.serial << ")";
        if constexpr (std::is_same_v<E, Forget>) out << "Forget(" << e.serial << ")";
      },
      effect);
  return out.str();
}

std::string describe(const std::vector<Effect>& effects) {
  std::string out = "{";
  // The opening brace is already one character, so a size above 1 means that an effect has been
  // written and a comma is due. No effects give "{}".
  for (const Effect& e : effects) out += (out.size() > 1 ? ", " : "") + describe(e);
  return out + "}";
}

// One event and what the book is to do then; none: not looked at (the steps that lead up to a case).
struct Step {
  Event event;
  // An empty vector is not the same as none: it demands that the book does nothing, while nullopt
  // leaves the step unchecked.
  std::optional<std::vector<Effect>> effects;
};
using Steps = std::vector<Step>;

// Unchecked, because what the book does here depends on what waited before; the cases that look at
// it write the step out themselves.
Step available() { return {ServiceChanged{Service::Available}, std::nullopt}; }

// Notification `serial` sent and shown as desktop notification `id`.
Steps shown(Serial serial, DesktopId id, std::string tag = {}) {
  // Expects the notification to go out at once and as a new one, so this fits only where the
  // service is available, the desktop has room and no open notification has the same tag.
  return {{PageShows{serial, std::move(tag)}, std::vector<Effect>{Send{serial, 0}}},
          {DesktopAnswered{serial, id}, std::vector<Effect>{ShowInPage{serial}}}};
}

// `count` notifications from `first` on, each sent at once (the service has room for them all).
Steps sent(Serial first, std::size_t count) {
  Steps steps;
  // These stay unanswered: they count towards the limit but have no desktop id yet, so later steps
  // must answer or fail them by serial.
  for (Serial s = first; s < first + count; ++s) steps.push_back({PageShows{s}, std::vector<Effect>{Send{s, 0}}});
  return steps;
}

Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Taking the place of a notification needs its desktop id. When serials 1, 2 and 3 with one tag
// come before 1 is answered, 1 and then 2 are forgotten and only 3 waits; the answer 7 for serial
// 1 then gives Send(3 replacing 7). If the sending of 1 fails, or the desktop closes the shown one
// first, there is nothing left to replace and the waiting one goes out with 0.
TEST(NotificationBook, EventSequences) {
  // The limit also counts what may still appear on the desktop. With serials 1 to kMaxOpen sent
  // and unanswered, the next one closes serial 1 in the page but is not sent yet. Once serial 1 is
  // answered, the book closes it on the desktop and sends kMaxOpen + 1. A failed sending frees a
  // place too, and closing one already shown frees it in the same step.
  const struct {
    const char* name;
    // Where a step has several effects, their order counts: closing on the desktop comes before
    // closing or forgetting in the page, and sending comes last.
    Steps steps;
  } cases[] = {
      {"a notification waits until the service is known, then goes out and shows",
       {{PageShows{1}, std::vector<Effect>{}},
        {ServiceChanged{Service::Available}, std::vector<Effect>{Send{1, 0}}},
        {DesktopAnswered{1, 7}, std::vector<Effect>{ShowInPage{1}}}}},
      {"without a service a notification ends at once",
       {{ServiceChanged{Service::Missing}, std::vector<Effect>{}},
        {PageShows{1}, std::vector<Effect>{CloseInPage{1}}}}},
      {"a notification waits for its icon",
       {available(),
        {PageShows{1, "", true}, std::vector<Effect>{}},
        {PageShows{2}, std::vector<Effect>{Send{2, 0}}},
        {IconReady{1}, std::vector<Effect>{Send{1, 0}}}}},
      {"the same tag replaces the shown one in place",
       Steps{available()} + shown(1, 7, "o t") +
           Steps{{PageShows{2, "o t"}, std::vector<Effect>{Forget{1}, Send{2, 7}}},
                 {DesktopAnswered{2, 7}, std::vector<Effect>{ShowInPage{2}}},
                 {PageCloses{2}, std::vector<Effect>{CloseOnDesktop{7}, Forget{2}}}}},
      {"no tag, or another tag, replaces nothing",
       Steps{available()} + shown(1, 7, "o t") + shown(2, 8) +
           Steps{{PageShows{3}, std::vector<Effect>{Send{3, 0}}},
                 {PageShows{4, "o u"}, std::vector<Effect>{Send{4, 0}}}}},
      {"a tag while the first is on its way: the next waits for its number and takes its place",
       {available(),
        {PageShows{1, "o t"}, std::vector<Effect>{Send{1, 0}}},
        {PageShows{2, "o t"}, std::vector<Effect>{Forget{1}}},
        {PageShows{3, "o t"}, std::vector<Effect>{Forget{2}}},
        {DesktopAnswered{1, 7}, std::vector<Effect>{Send{3, 7}}},
        {DesktopAnswered{3, 7}, std::vector<Effect>{ShowInPage{3}}}}},
      {"the first of a tag fails: the next goes out on its own",
       {available(),
        {PageShows{1, "o t"}, std::vector<Effect>{Send{1, 0}}},
        {PageShows{2, "o t"}, std::vector<Effect>{Forget{1}}},
        {SendingFailed{1}, std::vector<Effect>{Send{2, 0}}}}},
      {"the next of a tag is closed before the first has its number: the first is closed then",
       {available(),
        {PageShows{1, "o t"}, std::vector<Effect>{Send{1, 0}}},
        {PageShows{2, "o t"}, std::vector<Effect>{Forget{1}}},
        {PageCloses{2}, std::vector<Effect>{Forget{2}}},
        {DesktopAnswered{1, 7}, std::vector<Effect>{CloseOnDesktop{7}}}}},
      {"a replacement that fails closes what it was to replace",
       Steps{available()} + shown(1, 7, "o t") +
           Steps{{PageShows{2, "o t"}, std::vector<Effect>{Forget{1}, Send{2, 7}}},
                 {SendingFailed{2}, std::vector<Effect>{CloseOnDesktop{7}, CloseInPage{2}}}}},
      {"the desktop closes the one that a waiting replacement was to take the place of",
       Steps{available()} + shown(1, 7, "o t") +
           Steps{{PageShows{2, "o t", true}, std::vector<Effect>{Forget{1}}},
                 {DesktopClosed{7}, std::vector<Effect>{}},
                 {IconReady{2}, std::vector<Effect>{Send{2, 0}}}}},
      {"the page closes one on its way: it is closed on the desktop once its number comes",
       {available(),
        {PageShows{1}, std::vector<Effect>{Send{1, 0}}},
        {PageCloses{1}, std::vector<Effect>{Forget{1}}},
        {PageCloses{1}, std::vector<Effect>{}},
        {DesktopAnswered{1, 7}, std::vector<Effect>{CloseOnDesktop{7}}},
        {DesktopClicked{7}, std::vector<Effect>{}}}},
      {"the page closes one that waits for its icon",
       {available(),
        {PageShows{1, "", true}, std::vector<Effect>{}},
        {PageCloses{1}, std::vector<Effect>{Forget{1}}},
        {IconReady{1}, std::vector<Effect>{}}}},
      {"the desktop closes one: the page hears of it, and later clicks are nobody's",
       Steps{available()} + shown(1, 7) +
           Steps{{DesktopClosed{7}, std::vector<Effect>{CloseInPage{1}}},
                 {DesktopClicked{7}, std::vector<Effect>{}},
                 {PageCloses{1}, std::vector<Effect>{}}}},
      {"a click comes with the token the service gave just before it, once",
       Steps{available()} + shown(1, 7) + shown(2, 8) +
           Steps{{ActivationTokenGiven{7, "sway-token-1"}, std::vector<Effect>{}},
                 {ActivationTokenGiven{9, "someone else's"}, std::vector<Effect>{}},
                 {DesktopClicked{7}, std::vector<Effect>{ClickInPage{1, "sway-token-1"}}},
                 {DesktopClicked{7}, std::vector<Effect>{ClickInPage{1, ""}}},
                 {DesktopClicked{8}, std::vector<Effect>{ClickInPage{2, ""}}}}},
      {"a failed sending closes the page's notification; a number 0 is a failure",
       {available(),
        {PageShows{1}, std::vector<Effect>{Send{1, 0}}},
        {PageShows{2}, std::vector<Effect>{Send{2, 0}}},
        {SendingFailed{1}, std::vector<Effect>{CloseInPage{1}}},
        {DesktopAnswered{1, 7}, std::vector<Effect>{}},
        {DesktopAnswered{2, 0}, std::vector<Effect>{CloseInPage{2}}}}},
      {"with a service that answers, the 257th closes the oldest",
       Steps{available()} + shown(1, 1) + shown(2, 2) + sent(3, kMaxOpen - 2) +
           Steps{{PageShows{kMaxOpen + 1},
                  std::vector<Effect>{CloseOnDesktop{1}, CloseInPage{1}, Send{kMaxOpen + 1, 0}}},
                 {PageCloses{2}, std::vector<Effect>{CloseOnDesktop{2}, Forget{2}}},
                 {PageShows{kMaxOpen + 2}, std::vector<Effect>{Send{kMaxOpen + 2, 0}}}}},
      {"with a service that has not answered yet, the limit holds on the desktop too",
       Steps{available()} + sent(1, kMaxOpen) +
           // The oldest is closed in the page, and nothing more goes out until the desktop has room.
           Steps{{PageShows{kMaxOpen + 1}, std::vector<Effect>{CloseInPage{1}}},
                 {PageShows{kMaxOpen + 2}, std::vector<Effect>{CloseInPage{2}}},
                 {DesktopAnswered{3, 3}, std::vector<Effect>{ShowInPage{3}}},
                 {DesktopAnswered{1, 1}, std::vector<Effect>{CloseOnDesktop{1}, Send{kMaxOpen + 1, 0}}},
                 {SendingFailed{2}, std::vector<Effect>{Send{kMaxOpen + 2, 0}}},
                 // Closing a shown one makes room at once.
                 {PageShows{kMaxOpen + 3},
                  std::vector<Effect>{CloseOnDesktop{3}, CloseInPage{3}, Send{kMaxOpen + 3, 0}}},
                 {PageShows{kMaxOpen + 4}, std::vector<Effect>{CloseInPage{4}}},
                 {PageShows{kMaxOpen + 5}, std::vector<Effect>{CloseInPage{5}}},
                 // One that the page closes while it waits to go out is never sent.
                 {PageCloses{kMaxOpen + 4}, std::vector<Effect>{Forget{kMaxOpen + 4}}},
                 {DesktopAnswered{4, 4}, std::vector<Effect>{CloseOnDesktop{4}, Send{kMaxOpen + 5, 0}}},
                 {DesktopAnswered{5, 5}, std::vector<Effect>{CloseOnDesktop{5}}}}},
      {"the service ends: what it had ends in the page, what waited goes to the next one",
       Steps{available()} + shown(1, 7) +
           Steps{{PageShows{2}, std::vector<Effect>{Send{2, 0}}},
                 {PageShows{3, "", true}, std::vector<Effect>{}},
                 {PageShows{4, "o t"}, std::vector<Effect>{Send{4, 0}}},
                 {PageShows{5, "o t", true}, std::vector<Effect>{Forget{4}}},
                 {ServiceGone{}, std::vector<Effect>{CloseInPage{1}, CloseInPage{2}}},
                 {DesktopAnswered{2, 9}, std::vector<Effect>{}},
                 {DesktopClicked{7}, std::vector<Effect>{}},
                 {IconReady{3}, std::vector<Effect>{Send{3, 0}}},
                 {IconReady{5}, std::vector<Effect>{Send{5, 0}}}}},
      {"no service any more: every notification ends, and later ones at once; back, they go out",
       Steps{available()} + shown(1, 7) +
           Steps{{PageShows{2}, std::vector<Effect>{Send{2, 0}}},
                 {PageCloses{2}, std::vector<Effect>{Forget{2}}},
                 {PageShows{3, "", true}, std::vector<Effect>{}},
                 {ServiceChanged{Service::Missing}, std::vector<Effect>{CloseInPage{1}, CloseInPage{3}}},
                 {PageShows{4}, std::vector<Effect>{CloseInPage{4}}},
                 {DesktopAnswered{2, 8}, std::vector<Effect>{}},
                 {ServiceChanged{Service::Available}, std::vector<Effect>{}},
                 {PageShows{5}, std::vector<Effect>{Send{5, 0}}}}},
  };
  for (const auto& c : cases) {
    NotificationBook book;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // Every step is applied, checked or not, since the following ones build on the state it
      // leaves.
      const std::vector<Effect> effects = book.apply(c.steps[i].event);
      // The number counts the helpers' steps too: after available() and shown(), which make steps
      // 1 to 3, the first step written in the case is step 4.
      if (c.steps[i].effects)
        EXPECT_EQ(describe(effects), describe(*c.steps[i].effects)) << c.name << ", step " << i + 1;
    }
  }
}

TEST(NotificationBook, ServiceFollowsWhatTheBusSays) {
  NotificationBook book;
  EXPECT_EQ(book.service(), Service::Unknown);
  // Available comes twice so that the way back from Missing is covered as well.
  for (const Service s : {Service::Available, Service::Missing, Service::Available}) {
    (void)book.apply(ServiceChanged{s});
    EXPECT_EQ(book.service(), s);
  }
  (void)book.apply(ServiceGone{});
  // Unlike Missing, ServiceGone ends only what the service already had; notifications still
  // waiting for an icon are sent once it is ready, which needs the state to stay Available.
  EXPECT_EQ(book.service(), Service::Available) << "another service may be started";
}

}  // namespace
}  // namespace oru::notifications
