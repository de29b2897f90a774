// The early reachability check: which answer the page's first check_site gets.
#include "commands/early_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace oru::commands {
namespace {

using std::chrono::milliseconds;

// Checks how one early reachability answer is shared out between the page's document and the
// page's first call. Three table tests pin the pure rules: what an answer's state and age allow,
// how long the document may use it, and what a joined call hears from two checks. The remaining
// tests drive a whole EarlyCheck through Harness, which holds the clock and keeps the answer
// callbacks, so each test decides when a check ends and in which order. The object remembers
// whether its answer was already offered, so the order of offer_to_document and call matters in
// them.
struct UseCase {
  bool in_flight;
  bool reachable;
  milliseconds age;
  EarlyCheckUse use;
};

// The age limit includes its end: 1000 ms still gives Reuse and 1001 ms gives CheckAgain. While
// the check is in flight the age plays no part, so 2500 ms still joins.
TEST(EarlyCheckRule, FromAgeValueAndWhetherInFlight) {
  const std::vector<UseCase> cases = {
      // Under way, whatever it will say: join it.
      {true, false, milliseconds(0), EarlyCheckUse::Join},
      {true, false, milliseconds(2500), EarlyCheckUse::Join},
      // A fresh "reachable" is used, up to a second old.
      {false, true, milliseconds(0), EarlyCheckUse::Reuse},
      {false, true, milliseconds(400), EarlyCheckUse::Reuse},
      {false, true, milliseconds(1000), EarlyCheckUse::Reuse},
      {false, true, milliseconds(1001), EarlyCheckUse::CheckAgain},
      {false, true, milliseconds(60000), EarlyCheckUse::CheckAgain},
      // "Unreachable" never: the site may have come up since.
      {false, false, milliseconds(0), EarlyCheckUse::CheckAgain},
      {false, false, milliseconds(5), EarlyCheckUse::CheckAgain},
      {false, false, milliseconds(900), EarlyCheckUse::CheckAgain},
      {false, false, milliseconds(5000), EarlyCheckUse::CheckAgain},
  };
  for (const auto& c : cases) {
    // The braces fill the argument in the order in flight, reachable, age. The first two are both
    // bool, so swapping them would still compile.
    EXPECT_EQ(use_of_early_check({c.in_flight, c.reachable, c.age}), c.use)
        << "in flight " << c.in_flight << ", reachable " << c.reachable << ", " << c.age.count() << " ms old";
  }
}

struct DocumentCase {
  bool in_flight;
  bool reachable;
  milliseconds age;
  // No value means that the document gets nothing. Zero is different: an answer exactly 1000 ms
  // old is still given, with no time left.
  std::optional<milliseconds> lifetime;
};

// The lifetime is one second less the age, so an answer 250 ms old is good for another 750 ms and
// the document cannot stretch it past its second.
TEST(EarlyCheckRule, OnlyAFreshReachableGoesToTheDocumentForWhatIsLeftOfItsSecond) {
  const std::vector<DocumentCase> cases = {
      {true, false, milliseconds(0), std::nullopt},  // under way: the page asks as usual
      {false, true, milliseconds(0), milliseconds(1000)},
      {false, true, milliseconds(250), milliseconds(750)},
      {false, true, milliseconds(1000), milliseconds(0)},
      {false, true, milliseconds(1001), std::nullopt},
      {false, false, milliseconds(0), std::nullopt},  // "unreachable" never
  };
  for (const auto& c : cases) {
    EXPECT_EQ(document_answer_lifetime({c.in_flight, c.reachable, c.age}), c.lifetime)
        << "in flight " << c.in_flight << ", reachable " << c.reachable << ", " << c.age.count() << " ms old";
  }
}

struct JoinCase {
  // In early and own, no value means that this check has not answered yet; in answer it means that
  // the page has to go on waiting.
  std::optional<bool> early;
  std::optional<bool> own;
  std::optional<bool> answer;
};

// The rule does not treat the two checks alike: early false with own pending gives nothing yet,
// while own false with early pending gives false at once. A true from either side wins, even
// against a false from the other.
TEST(EarlyCheckRule, AJoinedCallTakesReachableFromEitherAndUnreachableOnlyFromItsOwnCheck) {
  const std::vector<JoinCase> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {true, std::nullopt, true},
      {false, std::nullopt, std::nullopt},  // its own check, begun when the page asked, decides
      {std::nullopt, true, true},
      {std::nullopt, false, false},         // no waiting for the older check to run out
      {false, false, false},
      {false, true, true},                  // the site came up after the early check tried
      {true, false, true},
  };
  for (const auto& c : cases) {
    // The failure text prints -1 for a check without an answer, to tell it from 0, unreachable.
    EXPECT_EQ(joined_answer(c.early, c.own), c.answer)
        << "early " << (c.early ? int(*c.early) : -1) << ", own " << (c.own ? int(*c.own) : -1);
  }
}

// A clock moved by hand and checks answered by hand.
struct Harness {
  // Declared before early, so that the time is set before the object whose clock reads it is
  // built. The clock and the callbacks capture this, so a Harness must stay where it was built and
  // not be copied.
  EarlyCheck::Clock::time_point now{};
  std::shared_ptr<EarlyCheck> early = std::make_shared<EarlyCheck>([this] { return now; });
  // These hold the callbacks that wait for an answer, not answers: calling early_checks[0](true)
  // is what ends the early check.
  std::vector<EarlyCheck::Answer> early_checks;
  std::vector<EarlyCheck::Answer> own_checks;
  std::vector<bool> page_answers;

  Harness() {
    // Started in the constructor, so every test begins with the early check under way and
    // early_checks[0] ready to be called.
    early->start([this](EarlyCheck::Answer a) { early_checks.push_back(std::move(a)); });
  }
  // The page's call; false when it runs the usual check.
  bool call() {
    // The first function begins the call's own check, which here only stores its callback; the
    // second receives what the page is told.
    return early->take_call([this](EarlyCheck::Answer a) { own_checks.push_back(std::move(a)); },
                            [this](bool reachable) { page_answers.push_back(reachable); });
  }
};

TEST(EarlyCheck, StartsItsCheckAtOnce) {
  Harness h;
  EXPECT_EQ(h.early_checks.size(), 1u);
}

TEST(EarlyCheck, AFreshReachableAnswersTheFirstCallAtOnce) {
  Harness h;
  h.early_checks[0](true);
  h.now += milliseconds(300);
  EXPECT_TRUE(h.call());
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
  EXPECT_TRUE(h.own_checks.empty());
}

// 1500 ms is past the one-second limit, so take_call gives false and leaves the page's callback
// alone.
TEST(EarlyCheck, AnOldReachableLeavesTheCallToTheUsualCheck) {
  Harness h;
  h.early_checks[0](true);
  h.now += milliseconds(1500);
  EXPECT_FALSE(h.call());
  EXPECT_TRUE(h.page_answers.empty());
}

// The clock has not moved, so it is the answer itself and not its age that turns the call away.
TEST(EarlyCheck, AnUnreachableLeavesTheCallToTheUsualCheck) {
  Harness h;
  h.early_checks[0](false);
  EXPECT_FALSE(h.call());
  EXPECT_TRUE(h.page_answers.empty());
}

// At 200 ms the document gets the remaining 800 ms, and that uses the answer up: the call and the
// second offer get nothing although the answer is still fresh.
TEST(EarlyCheck, AnAnswerOfferedToTheDocumentIsNotOfferedToACallAgain) {
  Harness h;
  h.early_checks[0](true);
  h.now += milliseconds(200);
  EXPECT_EQ(h.early->offer_to_document(), milliseconds(800));
  EXPECT_FALSE(h.call());
  EXPECT_EQ(h.early->offer_to_document(), std::nullopt);
}

// An offer that had nothing to give must not count as the one use, or the call after it would be
// turned away.
TEST(EarlyCheck, NothingForTheDocumentLeavesTheAnswerToTheFirstCall) {
  Harness h;
  EXPECT_EQ(h.early->offer_to_document(), std::nullopt);  // still under way
  h.early_checks[0](true);
  EXPECT_TRUE(h.call());
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
}

// No time passes between the calls, so the second is refused because the first was served, not
// because the answer grew old.
TEST(EarlyCheck, OnlyTheFirstCallIsOffered) {
  Harness h;
  h.early_checks[0](true);
  EXPECT_TRUE(h.call());
  EXPECT_FALSE(h.call());
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
}

TEST(EarlyCheck, AJoinedCallGetsTheEarlyReachableOnce) {
  Harness h;
  EXPECT_TRUE(h.call());
  // A fatal check, because own_checks[0] is called further down and would be out of range if
  // joining had not begun the call's own check.
  ASSERT_EQ(h.own_checks.size(), 1u);
  EXPECT_TRUE(h.page_answers.empty());
  h.early_checks[0](true);
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
  h.own_checks[0](false);  // too late: the page has its answer
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
}

// The late early true must not reach the page as a second answer that contradicts the false it
// already has.
TEST(EarlyCheck, AJoinedCallGetsItsOwnUnreachableWithoutWaitingForTheEarlyCheck) {
  Harness h;
  EXPECT_TRUE(h.call());
  h.own_checks[0](false);
  EXPECT_EQ(h.page_answers, std::vector<bool>{false});
  h.early_checks[0](true);
  EXPECT_EQ(h.page_answers, std::vector<bool>{false});
}

TEST(EarlyCheck, AJoinedCallDoesNotTakeTheEarlyUnreachable) {
  Harness h;
  EXPECT_TRUE(h.call());
  h.early_checks[0](false);
  EXPECT_TRUE(h.page_answers.empty());
  h.own_checks[0](true);  // the site came up meanwhile
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
}

// The early false is held back and the own false is delivered, so the page hears one answer and
// not two.
TEST(EarlyCheck, AJoinedCallWithBothUnreachableAnswersUnreachable) {
  Harness h;
  EXPECT_TRUE(h.call());
  h.early_checks[0](false);
  h.own_checks[0](false);
  EXPECT_EQ(h.page_answers, std::vector<bool>{false});
}

// 3000 ms have passed since the start but only 200 ms since the answer. Counted from the start, a
// slow check's answer would be too old as soon as it came.
TEST(EarlyCheck, AgeCountsFromTheAnswerNotFromTheStart) {
  Harness h;
  h.now += milliseconds(2800);  // a slow check
  h.early_checks[0](true);
  h.now += milliseconds(200);
  EXPECT_TRUE(h.call());
  EXPECT_EQ(h.page_answers, std::vector<bool>{true});
}

}  // namespace
}  // namespace oru::commands
