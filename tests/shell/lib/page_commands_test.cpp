// Every page command answers exactly once: with its reply, or with the text of what its job or
// its handler threw (the responder's own rules: tests/shell/commands/reply_test.cpp).
#include "lib/page_commands.h"
#include "../support/recorded_replies.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace oru::commands {
namespace {

using Recorded = test_support::RecordedReplies;

TEST(PageCommandJob, AnswersWithWhatTheJobGives) {
  Recorded recorded;
  answer_with(recorded.responder(), [] { return CommandReply{true, "\"x\""}; });
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{true, "\"x\""}}));
}

TEST(PageCommandJob, AJobThatThrowsAnswersWithItsText) {
  Recorded recorded;
  answer_with(recorded.responder(), []() -> CommandReply { throw std::runtime_error("resolver gone"); });
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{false, "resolver gone"}}));
}

TEST(PageCommandJob, AJobThatThrowsSomethingElseStillAnswers) {
  Recorded recorded;
  answer_with(recorded.responder(), []() -> CommandReply { throw 7; });
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{false, "unknown failure"}}));
}

// A job that throws after it answered adds nothing.
TEST(PageCommandJob, AJobThatThrowsAfterAnsweringAnswersOnce) {
  Recorded recorded;
  const Responder respond = recorded.responder();
  answer_with(respond, [&]() -> CommandReply {
    respond({true, "1"});
    throw std::runtime_error("late");
  });
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{true, "1"}}));
}

// A handler that throws at once, before any job, answers with the text of what it threw.
TEST(CommandHandler, AHandlerThatThrowsAnswersWithItsText) {
  struct ThrowCase {
    const char* name;
    shell::CommandHandler handler;
    std::vector<CommandReply> replies;
  };
  const ThrowCase cases[] = {
      {"a std::exception",
       [](const shell::AppHandle&, const shell::CommandRequest&, Responder) -> bool {
         throw std::invalid_argument("bad arguments");
       },
       {{false, "bad arguments"}}},
      {"something else", [](const shell::AppHandle&, const shell::CommandRequest&, Responder) -> bool { throw 7; },
       {{false, "unknown failure"}}},
      {"after answering",
       [](const shell::AppHandle&, const shell::CommandRequest&, Responder respond) -> bool {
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
  const shell::CommandHandler not_mine = [](const shell::AppHandle&, const shell::CommandRequest&, Responder) {
    return false;
  };
  {
    const Responder respond = recorded.responder();
    EXPECT_FALSE(shell::run_command_handler(not_mine, {}, {"x", "{}"}, respond));
    EXPECT_FALSE(shell::run_command_handler({}, {}, {"x", "{}"}, respond));
    EXPECT_TRUE(recorded.replies.empty());
  }
  EXPECT_EQ(recorded.replies, (std::vector<CommandReply>{{false, "no answer"}}));
}

}  // namespace
}  // namespace oru::commands
