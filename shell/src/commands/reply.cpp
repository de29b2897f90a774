/*
 * Gives a command one answer however many copies of its Responder exist. The copies share one
 * Delivery, whose flag lets the first reply through and whose destructor refuses when none came.
 */
#include "commands/reply.h"

#include <atomic>
#include <exception>

namespace oru::commands {

struct Responder::Delivery {
  Delivery(std::function<void(CommandReply)> deliver, std::string unanswered)
      : deliver(std::move(deliver)), unanswered(std::move(unanswered)) {}
  std::function<void(CommandReply)> deliver;
  std::string unanswered;
  std::atomic<bool> answered{false};

  void once(CommandReply reply) {
    // exchange returns the old value, so of two threads replying at once only one delivers.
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

}  // namespace oru::commands
