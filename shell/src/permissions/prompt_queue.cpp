/*
 * Queues permission questions with the one to show at the front; a number that changes with each
 * new front lets a repeated show be told from a first one.
 */
#include "permissions/prompt_queue.h"

#include <algorithm>
#include <utility>

namespace oru::permissions {

PromptQueue::Added PromptQueue::add(const AnswerKey& key) {
  if (std::find(waiting_.begin(), waiting_.end(), key) != waiting_.end()) return Added::Joined;
  // The front is not counted as waiting, so the queue holds up to kMaxWaitingPrompts + 1 keys.
  if (waiting_.size() > kMaxWaitingPrompts) return Added::Refused;
  waiting_.push_back(key);
  if (waiting_.size() > 1) return Added::Waiting;
  ++front_number_;
  return Added::ShowNow;
}

std::optional<PromptQueue::Front> PromptQueue::show() {
  if (waiting_.empty()) return std::nullopt;
  // Must be compared before the next line makes the numbers equal.
  const bool unchanged = shown_number_ == front_number_;
  shown_number_ = front_number_;
  return Front{waiting_.front(), waiting_.size() - 1, unchanged};
}

std::optional<AnswerKey> PromptQueue::answered() {
  if (waiting_.empty()) return std::nullopt;
  waiting_.pop_front();
  ++front_number_;
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front();
}

std::deque<AnswerKey> PromptQueue::take_all() {
  if (!waiting_.empty()) ++front_number_;
  return std::exchange(waiting_, {});
}

}  // namespace oru::permissions
