#pragma once
// The reachability check that starts with the process, so that the splash page's first
// check_site finds its answer ready or on the way instead of starting one of its own.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace oru::commands {

// How old a "reachable" may be and still answer the page's first check_site.
inline constexpr std::chrono::milliseconds kEarlyAnswerLifetime{1000};

// What the early check has to offer when the page first asks.
struct EarlyCheckState {
  bool in_flight = true;
  bool reachable = false;            // its answer, once it has one
  std::chrono::milliseconds age{0};  // since that answer
};

enum class EarlyCheckUse {
  // A fresh "reachable": the page gets it at once.
  Reuse,
  // Still under way: the page takes its "reachable" when it comes, and starts its own check
  // alongside, whose answer stands otherwise: an "unreachable" from a check that began before
  // the page asked may be stale, and waiting for it to run out first would only delay the page.
  Join,
  // The usual check: the answer is too old, or it is "unreachable" (the site may have come up
  // since, and a stale "unreachable" would cost the page a whole countdown).
  CheckAgain,
};

EarlyCheckUse use_of_early_check(const EarlyCheckState& state);

// For how much longer a fresh "reachable" may stand in for the page's first check_site, when it
// is given to the page's document as data (nothing: it may not).
std::optional<std::chrono::milliseconds> document_answer_lifetime(const EarlyCheckState& state);

// The joined page's answer from what the two checks said so far (nothing: not yet).
std::optional<bool> joined_answer(std::optional<bool> early, std::optional<bool> own);

// The early check's life: started with the process, answered once, offered to the first
// check_site only; every later one runs the usual check. Safe from any thread; held by a
// shared pointer, which the checks it starts keep while they run.
class EarlyCheck : public std::enable_shared_from_this<EarlyCheck> {
 public:
  using Clock = std::chrono::steady_clock;
  using Answer = std::function<void(bool reachable)>;
  // Runs one check away from the caller and gives its answer once.
  using Check = std::function<void(Answer)>;

  explicit EarlyCheck(std::function<Clock::time_point()> now = Clock::now);

  // Starts the early check; its answer comes back through `answered`.
  void start(const Check& check);
  void answered(bool reachable);

  // For a check_site call: false when the caller is to run the usual check (a later call, or an
  // early answer that is not good enough). Otherwise `respond` gets the page's answer, at once
  // or later; `own_check` is run when the call joins the early check.
  bool take_call(const Check& own_check, Answer respond);

  // For the page's window as it is made: a fresh "reachable" is offered to its documents as data,
  // for the time it stays fresh, in place of the first check_site (which then runs the usual
  // check, should the page still call it).
  std::optional<std::chrono::milliseconds> offer_to_document();

 private:
  struct Joined {
    std::optional<bool> early;
    std::optional<bool> own;
    Answer respond;
  };
  // Gives the joined call its answer once it is settled; called with the lock held, returns
  // the delivery to make after unlocking.
  std::function<void()> settle_joined();
  EarlyCheckState state_locked() const;

  std::function<Clock::time_point()> now_;
  std::mutex mutex_;
  std::optional<bool> reachable_;
  Clock::time_point answered_at_{};
  bool offered_ = false;
  std::shared_ptr<Joined> joined_;
};

}  // namespace oru::commands
