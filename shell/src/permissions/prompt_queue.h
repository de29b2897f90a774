#pragma once
// The window's permission prompts: one bar at a time, in the order asked. Requests of one origin
// for one kind share a bar, so a burst of them never makes a second one.
#include <cstddef>
#include <deque>
#include <optional>

#include "permissions/answers.h"

namespace oru::permissions {

// More distinct questions than this waiting at once are answered "not now" without a bar.
inline constexpr std::size_t kMaxWaitingPrompts = 8;

class PromptQueue {
 public:
  enum class Added {
    ShowNow,  // the queue was empty: show this one's bar
    Joined,   // a bar for the same origin and kind is shown or waiting: it answers this one too
    Waiting,  // shown after the bars before it
    Refused,  // the queue is full: deny this one now
  };

  Added add(const AnswerKey& key);

  // What the bar shows now: the front question and how many wait behind it. `unchanged` when the
  // bar shown last was for this same question, still unanswered (only the count changed), so
  // that the bar keeps its answers as they are instead of asking anew.
  struct Front {
    AnswerKey key;
    std::size_t waiting;
    bool unchanged;
  };
  std::optional<Front> show();

  // The question whose bar is shown, if any.
  const AnswerKey* shown() const { return waiting_.empty() ? nullptr : &waiting_.front(); }

  // The shown bar has its answer: drops it and gives the next question to show, if any.
  std::optional<AnswerKey> answered();

  // Every question, shown and waiting, in order; the queue is empty afterwards. For a page
  // that goes away: each of them is answered "not now".
  std::deque<AnswerKey> take_all();

 private:
  std::deque<AnswerKey> waiting_;  // the front one is shown
  // Counts the questions that came to the front, and which of them show() gave last.
  unsigned long front_number_ = 0;
  unsigned long shown_number_ = 0;
};

}  // namespace oru::permissions
