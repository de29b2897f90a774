// Every page command answers exactly once: with its reply, with the text of what its job
// threw, or, when every copy of its responder is dropped unanswered, with a refusal.
#include "lib/page_commands.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace oru::commands {
namespace {

struct Recorded {
  std::vector<shell::CommandReply> replies;
  shell::Responder responder() {
    return shell::Responder([this](shell::CommandReply r) { replies.push_back(std::move(r)); }, "no answer");
  }
};

}  // namespace
}  // namespace oru::commands

namespace oru::shell {
void PrintTo(const CommandReply& r, std::ostream* os) { *os << (r.ok ? "ok " : "refused ") << r.payload; }
}  // namespace oru::shell

namespace oru::commands {
namespace {


TEST(PageCommandJob, AnswersWithWhatTheJobGives) {
  Recorded recorded;
  answer_with(recorded.responder(), [] { return shell::CommandReply{true, "\"x\""}; });
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{true, "\"x\""}}));
}

TEST(PageCommandJob, AJobThatThrowsAnswersWithItsText) {
  Recorded recorded;
  answer_with(recorded.responder(), []() -> shell::CommandReply { throw std::runtime_error("resolver gone"); });
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{false, "resolver gone"}}));
}

TEST(PageCommandJob, AJobThatThrowsSomethingElseStillAnswers) {
  Recorded recorded;
  answer_with(recorded.responder(), []() -> shell::CommandReply { throw 7; });
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{false, "unknown failure"}}));
}

// A job that throws after it answered adds nothing.
TEST(PageCommandJob, AJobThatThrowsAfterAnsweringAnswersOnce) {
  Recorded recorded;
  const shell::Responder respond = recorded.responder();
  answer_with(respond, [&]() -> shell::CommandReply {
    respond({true, "1"});
    throw std::runtime_error("late");
  });
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{true, "1"}}));
}

// A handler that throws at once, before any job, answers with the text of what it threw.
TEST(CommandHandler, AHandlerThatThrowsAnswersWithItsText) {
  struct ThrowCase {
    const char* name;
    shell::CommandHandler handler;
    std::vector<shell::CommandReply> replies;
  };
  const ThrowCase cases[] = {
      {"a std::exception",
       [](const shell::AppHandle&, const shell::CommandRequest&, shell::Responder) -> bool {
         throw std::invalid_argument("bad arguments");
       },
       {{false, "bad arguments"}}},
      {"something else", [](const shell::AppHandle&, const shell::CommandRequest&, shell::Responder) -> bool { throw 7; },
       {{false, "unknown failure"}}},
      {"after answering",
       [](const shell::AppHandle&, const shell::CommandRequest&, shell::Responder respond) -> bool {
         respond({true, "1"});
         throw std::runtime_error("late");
       },
       {{true, "1"}}},
  };
  for (const ThrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded recorded;
    EXPECT_TRUE(shell::run_command_handler(c.handler, {}, {"x", "{}"}, recorded.responder()));
    EXPECT_EQ(recorded.replies, c.replies);
  }
}

TEST(CommandHandler, ANameThatIsNotTheHandlersIsLeftToTheShell) {
  Recorded recorded;
  const shell::CommandHandler not_mine = [](const shell::AppHandle&, const shell::CommandRequest&, shell::Responder) {
    return false;
  };
  {
    const shell::Responder respond = recorded.responder();
    EXPECT_FALSE(shell::run_command_handler(not_mine, {}, {"x", "{}"}, respond));
    EXPECT_FALSE(shell::run_command_handler({}, {}, {"x", "{}"}, respond));
    EXPECT_TRUE(recorded.replies.empty());
  }
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{false, "no answer"}}));
}

TEST(Responder, OnlyTheFirstReplyCounts) {
  Recorded recorded;
  {
    const shell::Responder respond = recorded.responder();
    const shell::Responder copy = respond;
    copy({true, "first"});
    respond({true, "second"});
    respond({false, "third"});
  }
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{true, "first"}}));
}

// A job that never answers, for example one that the pool dropped after it threw.
TEST(Responder, DroppedUnansweredItRefusesOnceTheLastCopyGoes) {
  Recorded recorded;
  {
    const shell::Responder respond = recorded.responder();
    std::function<void()> job = [copy = respond] {};
    job = nullptr;
    EXPECT_TRUE(recorded.replies.empty());
  }
  EXPECT_EQ(recorded.replies, (std::vector<shell::CommandReply>{{false, "no answer"}}));
}

TEST(Responder, RacingRepliesFromThreadsGiveOneAnswer) {
  std::atomic<int> delivered{0};
  {
    const shell::Responder respond([&](shell::CommandReply) { ++delivered; }, "no answer");
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([respond] { respond({true, "x"}); });
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(delivered.load(), 1);
}

}  // namespace
}  // namespace oru::commands
