// The one answer of a page command. No Qt here.
#include <atomic>
#include <exception>

#include "window_shell/shell.h"

namespace oru::shell {

// The state that all copies of a Responder share, which gets exactly one reply to the page. Each
// copy's call ends in once(), where the first reply wins; when the last copy goes, the destructor
// offers the refusal, which counts only if nothing was answered.
struct Responder::Delivery {
  Delivery(std::function<void(CommandReply)> deliver, std::string unanswered)
      : deliver(std::move(deliver)), unanswered(std::move(unanswered)) {}
  std::function<void(CommandReply)> deliver;
  std::string unanswered;
  std::atomic<bool> answered{false};

  void once(CommandReply reply) {
    // The atomic exchange lets one of several threads replying together through.
    if (!answered.exchange(true)) deliver(std::move(reply));
  }
  ~Delivery() { once({false, std::move(unanswered)}); }
};

Responder::Responder(std::function<void(CommandReply)> deliver, std::string unanswered)
    : delivery_(std::make_shared<Delivery>(std::move(deliver), std::move(unanswered))) {}

void Responder::operator()(CommandReply reply) const { delivery_->once(std::move(reply)); }

std::string thrown_text() {
  try {
    throw;
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "unknown failure";
  }
}

bool run_command_handler(const CommandHandler& handler, const AppHandle& app, const CommandRequest& request,
                         const Responder& respond) {
  try {
    // An empty handler gives false, the same as a command it does not know.
    return handler && handler(app, request, respond);
  } catch (...) {
    respond({false, thrown_text()});
    return true;
  }
}

}  // namespace oru::shell
