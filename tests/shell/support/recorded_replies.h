#pragma once
// A page command's responder whose replies are kept in order, for the tests of what answers.
#include <ostream>
#include <vector>

#include "commands/reply.h"

namespace oru::commands {

inline void PrintTo(const CommandReply& r, std::ostream* os) { *os << (r.ok ? "ok " : "refused ") << r.payload; }

}  // namespace oru::commands

namespace oru::test_support {

struct RecordedReplies {
  std::vector<commands::CommandReply> replies;
  // A responder that refuses with "no answer" when every copy is dropped unanswered.
  commands::Responder responder() {
    return commands::Responder([this](commands::CommandReply r) { replies.push_back(std::move(r)); }, "no answer");
  }
};

}  // namespace oru::test_support
