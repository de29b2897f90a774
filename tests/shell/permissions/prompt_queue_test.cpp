/*
 * Tests PromptQueue, which holds one question at the front for the bar and further ones in order
 * behind it. add reports what became of a request, answered drops the front and gives the next,
 * and take_all empties the queue. show hands the front to the bar and also tells whether it is the
 * question handed out last, so the tests call it twice around each change.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "answer_key.h"
#include "permissions/prompt_queue.h"

namespace oru::permissions {
namespace {

using testing::key;

// Two keys share an origin and two share a kind, so a queue that compared only one of these would
// join questions that differ.
const AnswerKey kSiteNotifications = key("https://ludora.example", PermissionKind::Notifications);
const AnswerKey kSiteLocation = key("https://ludora.example", PermissionKind::Geolocation);
const AnswerKey kOtherNotifications = key("https://other.example", PermissionKind::Notifications);

TEST(PromptQueue, ABurstOfOneQuestionMakesOneBar) {
  PromptQueue queue;
  EXPECT_EQ(queue.add(kSiteNotifications), PromptQueue::Added::ShowNow);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(queue.add(kSiteNotifications), PromptQueue::Added::Joined);
  // The pointer is null when no question is at the front, so it is checked before it is followed.
  ASSERT_NE(queue.shown(), nullptr);
  EXPECT_EQ(*queue.shown(), kSiteNotifications);
  // Answering returns the next question to show; here the thousand joined requests left none
  // behind.
  EXPECT_EQ(queue.answered(), std::nullopt);
  EXPECT_EQ(queue.shown(), nullptr);
  // Asked again after the answer: a new bar.
  EXPECT_EQ(queue.add(kSiteNotifications), PromptQueue::Added::ShowNow);
}

TEST(PromptQueue, MixedBurstsShowOneBarAfterAnotherInOrder) {
  PromptQueue queue;
  // Seven requests make three questions: the site's notifications are shown, its location and the
  // other site's notifications wait, and the four repeats join them.
  const AnswerKey burst[] = {kSiteNotifications, kSiteLocation, kSiteNotifications, kOtherNotifications,
                             kSiteLocation, kOtherNotifications, kSiteNotifications};
  const PromptQueue::Added expected[] = {PromptQueue::Added::ShowNow, PromptQueue::Added::Waiting,
                                         PromptQueue::Added::Joined,  PromptQueue::Added::Waiting,
                                         PromptQueue::Added::Joined,  PromptQueue::Added::Joined,
                                         PromptQueue::Added::Joined};
  for (std::size_t i = 0; i < std::size(burst); ++i) EXPECT_EQ(queue.add(burst[i]), expected[i]) << i;
  EXPECT_EQ(*queue.shown(), kSiteNotifications);
  // The location moves to the front, so adding it again joins it. The site's notifications were
  // just answered and go to the end, behind the other site's.
  EXPECT_EQ(queue.answered(), kSiteLocation);
  EXPECT_EQ(queue.add(kSiteLocation), PromptQueue::Added::Joined);
  EXPECT_EQ(queue.add(kSiteNotifications), PromptQueue::Added::Waiting);  // its bar is gone
  EXPECT_EQ(queue.answered(), kOtherNotifications);
  EXPECT_EQ(queue.answered(), kSiteNotifications);
  EXPECT_EQ(queue.answered(), std::nullopt);
  EXPECT_EQ(queue.answered(), std::nullopt);  // nothing shown: still nothing
}

TEST(PromptQueue, AFullQueueRefusesNewQuestions) {
  PromptQueue queue;
  // The bound is inclusive: the first question is shown and takes no waiting place, so
  // kMaxWaitingPrompts more fit behind it.
  for (std::size_t i = 0; i <= kMaxWaitingPrompts; ++i)
    EXPECT_NE(queue.add(key("https://o" + std::to_string(i) + ".example", PermissionKind::Geolocation)),
              PromptQueue::Added::Refused);
  // Only a new question needs a place. A repeat of one already waiting, as on the next line, still
  // joins when the queue is full.
  EXPECT_EQ(queue.add(kSiteNotifications), PromptQueue::Added::Refused);
  EXPECT_EQ(queue.add(key("https://o3.example", PermissionKind::Geolocation)), PromptQueue::Added::Joined);
}

TEST(PromptQueue, APageGoingAwayTakesEveryQuestion) {
  PromptQueue queue;
  queue.add(kSiteNotifications);
  queue.add(kSiteLocation);
  queue.add(kSiteNotifications);
  // Gives the shown question first and then the waiting ones, each once: three requests, two of
  // them alike, give two keys.
  const auto all = queue.take_all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], kSiteNotifications);
  EXPECT_EQ(all[1], kSiteLocation);
  EXPECT_EQ(queue.shown(), nullptr);
  EXPECT_TRUE(queue.take_all().empty());
  EXPECT_EQ(queue.add(kSiteLocation), PromptQueue::Added::ShowNow);
}

// The bar keeps its answers (and their half-second wait) only while it asks the same question:
// a new count of those waiting is the same question; a new front, even of the same origin and
// kind asked again after an answer, is not.
TEST(PromptQueue, TheFrontSaysWhetherItIsTheQuestionShownLast) {
  enum class Step { Add, Answer, TakeAll };
  struct Case {
    const char* what;
    // Only an Add carries a key; the other steps act on whatever the queue holds.
    std::vector<std::pair<Step, std::optional<AnswerKey>>> before;  // what happens after the first show()
    std::optional<AnswerKey> front;                   // what the next show() gives
    // Counts questions behind the front, not requests, so a request that joins leaves it at 0.
    std::size_t waiting;
    bool unchanged;
  };
  // A key equal to the last one is not enough for unchanged: in "answered and asked again" both
  // shows give kSiteNotifications, yet the second is a new question and must say false.
  const Case cases[] = {
      {"shown again with nothing new", {}, kSiteNotifications, 0, true},
      {"a request joins it", {{Step::Add, kSiteNotifications}}, kSiteNotifications, 0, true},
      {"another question waits behind it", {{Step::Add, kSiteLocation}}, kSiteNotifications, 1, true},
      {"answered, the next comes to the front",
       {{Step::Add, kSiteLocation}, {Step::Answer, std::nullopt}}, kSiteLocation, 0, false},
      {"answered and asked again", {{Step::Answer, std::nullopt}, {Step::Add, kSiteNotifications}}, kSiteNotifications, 0, false},
      {"the page went and asks again",
       {{Step::TakeAll, std::nullopt}, {Step::Add, kSiteNotifications}}, kSiteNotifications, 0, false},
      {"answered, nothing left", {{Step::Answer, std::nullopt}}, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    PromptQueue queue;
    queue.add(kSiteNotifications);
    // This first call sets what the later one is compared with. Nothing was shown before it, so it
    // must not say unchanged.
    const auto first = queue.show();
    ASSERT_TRUE(first) << c.what;
    EXPECT_FALSE(first->unchanged) << c.what;
    // Inside this loop key is the step's optional and hides the helper function of the same name.
    for (const auto& [step, key] : c.before) {
      switch (step) {
        case Step::Add: queue.add(*key); break;
        case Step::Answer: queue.answered(); break;
        case Step::TakeAll: queue.take_all(); break;
      }
    }
    const auto front = queue.show();
    ASSERT_EQ(front.has_value(), c.front.has_value()) << c.what;
    // With nothing at the front there are no fields to compare.
    if (!front) continue;
    EXPECT_EQ(front->key, *c.front) << c.what;
    EXPECT_EQ(front->waiting, c.waiting) << c.what;
    EXPECT_EQ(front->unchanged, c.unchanged) << c.what;
  }
}

}  // namespace
}  // namespace oru::permissions
