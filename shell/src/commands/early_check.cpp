/*
 * Lets a reachability check begun ahead of the page serve the page's first request. The free
 * functions hold the rules, and EarlyCheck applies them to a snapshot taken under its mutex.
 * take_call and offer_to_document share one offer through offered_, and a joined call is settled
 * by whichever answer decides it first. Replies are made after unlocking, so a responder may call
 * back in without a deadlock.
 */
#include "commands/early_check.h"

#include <utility>

namespace oru::commands {

EarlyCheckUse use_of_early_check(const EarlyCheckState& state) {
  if (state.in_flight) return EarlyCheckUse::Join;
  // The limit is inclusive: an answer aged 1000 ms is reused, one aged 1001 ms is not.
  if (state.reachable && state.age <= kEarlyAnswerLifetime) return EarlyCheckUse::Reuse;
  return EarlyCheckUse::CheckAgain;
}

std::optional<std::chrono::milliseconds> document_answer_lifetime(const EarlyCheckState& state) {
  if (use_of_early_check(state) != EarlyCheckUse::Reuse) return std::nullopt;
  // An age of 400 ms leaves 600 ms.
  return kEarlyAnswerLifetime - state.age;
}

std::optional<bool> joined_answer(std::optional<bool> early, std::optional<bool> own) {
  if (early == true || own == true) return true;
  // An early "unreachable" alone decides nothing: the result stays empty until the page's own
  // check answers.
  if (own == false) return false;
  return std::nullopt;
}

EarlyCheck::EarlyCheck(std::function<Clock::time_point()> now) : now_(std::move(now)) {}

void EarlyCheck::start(const Check& check) {
  // The callback owns the object while the check runs, so a shared pointer must already hold it
  // here.
  check([self = shared_from_this()](bool reachable) { self->answered(reachable); });
}

void EarlyCheck::answered(bool reachable) {
  std::function<void()> deliver;
  {
    const std::lock_guard lock(mutex_);
    if (reachable_) return;  // one answer only
    reachable_ = reachable;
    answered_at_ = now_();
    if (joined_) {
      joined_->early = reachable;
      deliver = settle_joined();
    }
  }
  if (deliver) deliver();
}

bool EarlyCheck::take_call(const Check& own_check, Answer respond) {
  std::shared_ptr<Joined> joined;
  {
    const std::lock_guard lock(mutex_);
    if (offered_) return false;
    // Used up even when the outcome is CheckAgain.
    offered_ = true;
    switch (use_of_early_check(state_locked())) {
      case EarlyCheckUse::CheckAgain:
        return false;
      case EarlyCheckUse::Reuse:
        break;
      case EarlyCheckUse::Join:
        joined_ = std::make_shared<Joined>();
        joined_->respond = std::move(respond);
        joined = joined_;
        break;
    }
  }
  if (!joined) {
    respond(true);
    return true;
  }
  // Runs outside the lock, because a check that answers immediately would lock the same mutex
  // again.
  own_check([self = shared_from_this(), joined](bool reachable) {
    std::function<void()> deliver;
    {
      const std::lock_guard lock(self->mutex_);
      if (self->joined_ != joined) return;  // already settled by the early answer
      joined->own = reachable;
      deliver = self->settle_joined();
    }
    if (deliver) deliver();
  });
  return true;
}

std::optional<std::chrono::milliseconds> EarlyCheck::offer_to_document() {
  const std::lock_guard lock(mutex_);
  if (offered_) return std::nullopt;
  const auto lifetime = document_answer_lifetime(state_locked());
  // A declined offer leaves the first take_call free to join.
  if (lifetime) offered_ = true;
  return lifetime;
}

EarlyCheckState EarlyCheck::state_locked() const {
  EarlyCheckState state;
  state.in_flight = !reachable_.has_value();
  if (reachable_) {
    state.reachable = *reachable_;
    state.age = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - answered_at_);
  }
  return state;
}

std::function<void()> EarlyCheck::settle_joined() {
  const std::optional<bool> answer = joined_answer(joined_->early, joined_->own);
  if (!answer) return {};
  Answer respond = std::move(joined_->respond);
  joined_.reset();
  return [respond = std::move(respond), value = *answer] { respond(value); };
}

}  // namespace oru::commands
