#include <gtest/gtest.h>

#include "permissions/decision.h"

namespace oru::permissions {
namespace {

using navigation::LinkClass;
constexpr auto N = AskableKind::Notifications;
constexpr auto G = AskableKind::Geolocation;
constexpr auto C = AskableKind::ClipboardRead;
constexpr std::optional<AskableKind> kNever;

struct Case {
  std::optional<AskableKind> kind;
  LinkClass requester;
  bool top_level_is_site;
  Remembered remembered;
  Outcome outcome;
};

TEST(AnswerUndecided, Table) {
  const Case cases[] = {
      // The site's own frame on a site page: asked, or the remembered answer.
      {N, LinkClass::Site, true, Remembered::Nothing, Outcome::Ask},
      {N, LinkClass::Site, true, Remembered::Allow, Outcome::Allow},
      {N, LinkClass::Site, true, Remembered::Block, Outcome::Deny},
      {G, LinkClass::Site, true, Remembered::Nothing, Outcome::Ask},
      {G, LinkClass::Site, true, Remembered::Allow, Outcome::Allow},
      {G, LinkClass::Site, true, Remembered::Block, Outcome::Deny},
      {C, LinkClass::Site, true, Remembered::Nothing, Outcome::Ask},
      {C, LinkClass::Site, true, Remembered::Allow, Outcome::Allow},
      {C, LinkClass::Site, true, Remembered::Block, Outcome::Deny},
      // A kind that is never asked stays denied, whatever was remembered.
      {kNever, LinkClass::Site, true, Remembered::Nothing, Outcome::Deny},
      {kNever, LinkClass::Site, true, Remembered::Allow, Outcome::Deny},
      // The program's local pages and other origins never see a bar, nor a remembered grant.
      {N, LinkClass::Local, false, Remembered::Nothing, Outcome::Deny},
      {N, LinkClass::Local, false, Remembered::Allow, Outcome::Deny},
      {G, LinkClass::Local, true, Remembered::Nothing, Outcome::Deny},
      {N, LinkClass::External, true, Remembered::Nothing, Outcome::Deny},
      {N, LinkClass::External, true, Remembered::Allow, Outcome::Deny},
      {G, LinkClass::Blocked, true, Remembered::Nothing, Outcome::Deny},
      {C, LinkClass::Local, false, Remembered::Nothing, Outcome::Deny},
      {C, LinkClass::Local, false, Remembered::Allow, Outcome::Deny},
      {C, LinkClass::External, true, Remembered::Nothing, Outcome::Deny},
      {C, LinkClass::External, true, Remembered::Allow, Outcome::Deny},
      {C, LinkClass::Blocked, true, Remembered::Nothing, Outcome::Deny},
      {N, LinkClass::Blocked, false, Remembered::Allow, Outcome::Deny},
      // A site frame inside a page that is not the site's.
      {N, LinkClass::Site, false, Remembered::Nothing, Outcome::Deny},
      {G, LinkClass::Site, false, Remembered::Allow, Outcome::Deny},
      // A site document that is still shown while the window loads a page of another origin.
      {C, LinkClass::Site, false, Remembered::Nothing, Outcome::Deny},
      {C, LinkClass::Site, false, Remembered::Allow, Outcome::Deny},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer_undecided(c.kind, c.requester, c.top_level_is_site, c.remembered), c.outcome)
        << "kind " << (c.kind ? static_cast<int>(*c.kind) : -1) << ", requester " << navigation::to_string(c.requester)
        << ", site page " << c.top_level_is_site << ", remembered " << static_cast<int>(c.remembered);
  }
}

}  // namespace
}  // namespace oru::permissions
