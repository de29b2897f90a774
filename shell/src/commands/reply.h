#pragma once
// The one answer of a page command: the reply the page gets, and the responder that gives it
// exactly once.
#include <functional>
#include <memory>
#include <string>

namespace oru::commands {

struct CommandReply {
  bool ok = true;
  std::string payload;  // JSON text when ok, the error text otherwise

  friend bool operator==(const CommandReply&, const CommandReply&) = default;
};

// The page's answer to one command; copies share it and may be used from any thread (a job on
// the blocking pool answers from there). The first reply is the answer and later ones are
// dropped; should every copy go away unanswered (a job that failed before answering), the page
// gets `unanswered` as a refusal.
class Responder {
 public:
  Responder(std::function<void(CommandReply)> deliver, std::string unanswered);
  void operator()(CommandReply reply) const;

 private:
  struct Delivery;
  std::shared_ptr<Delivery> delivery_;
};

// What a command answers when its handler or job throws: the exception's what(), or
// "unknown failure" for anything that is no std::exception. Call it inside a catch block.
std::string thrown_text();

}  // namespace oru::commands
