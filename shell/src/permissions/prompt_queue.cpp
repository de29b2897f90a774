/*
 * A plain queue whose front is the shown question; it stays there until answered.
 */
#include "permissions/prompt_queue.h"

#include <algorithm>
#include <utility>

namespace oru::permissions {

PromptQueue::Added PromptQueue::add(const AnswerKey& key) {
  // Looked up before the limit, so a repeated question joins its bar even when the queue is full.
  if (std::find(waiting_.begin(), waiting_.end(), key) != waiting_.end()) return Added::Joined;
  // The shown question is in the count too: the queue holds up to nine, one shown and eight
  // waiting.
  if (waiting_.size() > kMaxWaitingPrompts) return Added::Refused;
  waiting_.push_back(key);
  return waiting_.size() == 1 ? Added::ShowNow : Added::Waiting;
}

std::optional<AnswerKey> PromptQueue::answered() {
  if (!waiting_.empty()) waiting_.pop_front();
  if (waiting_.empty()) return std::nullopt;
  return waiting_.front();
}

std::deque<AnswerKey> PromptQueue::take_all() { return std::exchange(waiting_, {}); }

}  // namespace oru::permissions
