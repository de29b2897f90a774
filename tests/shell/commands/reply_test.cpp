// A page command's responder answers exactly once: the first reply counts, and when every copy
// is dropped unanswered the page gets a refusal.
#include "commands/reply.h"
#include "../support/recorded_replies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace oru::commands {
namespace {

using Recorded = test_support::RecordedReplies;

TEST(Responder, OnlyTheFirstReplyCounts) {
  Recorded recorded;
  {
    const Responder respond = recorded.responder();
    const Responder copy = respond;
    copy({true, "first"});
    respond({true, "second"});
    respond({false, "third"});
  }
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{true, "first"}}));
}

// A job that never answers, for example one that the pool dropped after it threw.
TEST(Responder, DroppedUnansweredItRefusesOnceTheLastCopyGoes) {
  Recorded recorded;
  {
    const Responder respond = recorded.responder();
    std::function<void()> job = [copy = respond] {};
    job = nullptr;
    EXPECT_TRUE(recorded.replies.empty());
  }
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{false, "no answer"}}));
}

TEST(Responder, RacingRepliesFromThreadsGiveOneAnswer) {
  std::atomic<int> delivered{0};
  {
    const Responder respond([&](CommandReply) { ++delivered; }, "no answer");
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([respond] { respond({true, "x"}); });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(delivered.load(), 1);
}

}  // namespace
}  // namespace oru::commands
