/*
 * Runs the download tracker through scripted event sequences and compares each answer, then the
 * lines left at the end, with a table. Builder functions turn an event into a Step, apply feeds it
 * to the tracker and puts the answer into text, and lines renders the final rows. The tracker gets
 * the time as an argument, so the table moves a plain counter instead of sleeping. The remaining
 * tests call free functions that derive a line's controls, the keyboard focus and the progress
 * fraction from their arguments alone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "downloads/tracker.h"

namespace oru::downloads {
namespace {

// One event for the tracker and what it answers, as text: "new", "restarted 1", "retry 1" for a
// request; "row 1" for a start; "cancel 7" or "-" for what the window cancels; "publish 1",
// "discard 1" (with the line) or "discard" for an end; "ask <address>" for a retry; "expired" when
// waiting retries failed. Time stands still but for waits.
struct Step {
  // A new kind needs a builder below and a case in apply; without the case its answer is just the
  // empty string.
  enum Kind { Request, Start, Retried, Progress, Interrupt, End, Saved, FileFailed, Cancel, Retry, Dismiss, DismissSkipped, Skip, Wait,
              Expire };
  Kind kind;
  std::uint64_t number = 0;  // the engine's id, or the line's key (Retried: the line; `id` the new id)
  std::string text;          // address, name or reason
  // Stays empty for steps that report nothing, such as Progress or Saved; apply returns an empty
  // string for those, so the same comparison serves every step.
  std::string answer;
  EngineEnd end = EngineEnd::Completed;
  Failure failure = Failure::FileFailed;
  // Progress has no field of its own for the byte count and carries it here, while the engine's id
  // sits in number.
  DownloadId id = 0;
};

// The builders fill Step by position, so the order of its fields is part of their contract: a
// field inserted in the middle would shift the values after it.
Step request(DownloadId id, std::string address, std::string answer) { return {Step::Request, id, std::move(address), std::move(answer)}; }
Step start(DownloadId id, std::string name, std::string answer) { return {Step::Start, id, std::move(name), std::move(answer)}; }
Step retried(RowKey row, DownloadId id) { return {Step::Retried, row, {}, {}, EngineEnd::Completed, Failure::FileFailed, id}; }
Step progress(DownloadId id, std::uint64_t received) { return {Step::Progress, id, {}, {}, EngineEnd::Completed, Failure::FileFailed, static_cast<DownloadId>(received)}; }
Step interrupt(DownloadId id, Failure failure, std::string answer) { return {Step::Interrupt, id, {}, std::move(answer), EngineEnd::Completed, failure}; }
// The failure only shows in the line for an Interrupted end. A Cancelled end carries the default
// FileFailed too, yet its line reads as cancelled or keeps an earlier interruption's reason.
Step end(DownloadId id, EngineEnd how, std::string answer, Failure failure = Failure::FileFailed) { return {Step::End, id, {}, std::move(answer), how, failure}; }
Step saved(RowKey row, std::string name) { return {Step::Saved, row, std::move(name)}; }
Step file_failed(RowKey row, std::string reason) { return {Step::FileFailed, row, std::move(reason)}; }
Step cancel(RowKey row, std::string answer) { return {Step::Cancel, row, {}, std::move(answer)}; }
Step retry(RowKey row, std::string answer) { return {Step::Retry, row, {}, std::move(answer)}; }
Step dismiss(RowKey row, std::string answer) { return {Step::Dismiss, row, {}, std::move(answer)}; }
Step dismiss_skipped() { return {Step::DismissSkipped}; }
Step skip() { return {Step::Skip}; }
// The milliseconds travel in number as an unsigned value and are cast back in apply, so a wait
// must not be negative.
Step wait(std::int64_t ms) { return {Step::Wait, static_cast<std::uint64_t>(ms)}; }
Step expire(std::string answer) { return {Step::Expire, 0, {}, std::move(answer)}; }

// An empty id means that the engine has nothing to stop: the line is finished, unknown, already
// cancelled or still waiting for a retry's request.
std::string cancelled(std::optional<DownloadId> id) { return id ? "cancel " + std::to_string(*id) : "-"; }

// Works on the caller's tracker and clock, so each step sees what the earlier ones left. Only Wait
// changes now_ms; place, retry and expire_retries read it.
std::string apply(DownloadTracker& tracker, std::int64_t& now_ms, const Step& step) {
  switch (step.kind) {
    case Step::Request: {
      const Placement p = tracker.place(static_cast<DownloadId>(step.number), step.text, now_ms);
      if (p.kind == Placement::New) return "new";
      // The row is read only past the New case, since a new request has no line until started
      // gives it one.
      return (p.kind == Placement::Restarted ? "restarted " : "retry ") + std::to_string(*p.row);
    }
    case Step::Start:
      return "row " + std::to_string(tracker.started(static_cast<DownloadId>(step.number), "https://site/" + step.text, step.text));
    case Step::Retried: tracker.retried(step.number, step.id); return {};
    // The total is fixed at 100 bytes, so the received count reads directly as a percentage in the
    // expected lines.
    case Step::Progress: tracker.progress(static_cast<DownloadId>(step.number), step.id, 100); return {};
    // True asks the window to cancel the interrupted download, whose end then arrives as a
    // separate event. The first cause is kept: an interruption followed by a Cancelled end still
    // reads as a cut connection, and one that follows the player's cancel still reads as
    // cancelled.
    case Step::Interrupt: return tracker.interrupted(static_cast<DownloadId>(step.number), step.failure) ? "cancel" : "-";
    case Step::End: {
      // Publish is answered only for a completed download that nobody cancelled or dismissed. With
      // cancel(1) before end(7, Completed) the answer is "discard 1", although all the bytes came.
      const Ending e = tracker.ended(static_cast<DownloadId>(step.number), step.end, step.failure);
      std::string text = e.kind == Ending::Publish ? "publish" : "discard";
      // No row means that the line was dismissed or the download was never known; its files still
      // have to be discarded, but there is no line to update.
      if (e.row) text += " " + std::to_string(*e.row);
      return text;
    }
    // Publishing is only finished here: after a "publish" answer the line waits for saved, or for
    // failed when the move out did not work.
    case Step::Saved: tracker.saved(step.number, step.text, "/home/me/Downloads"); return {};
    case Step::FileFailed: tracker.failed(step.number, step.text); return {};
    // A second cancel of the same line answers "-", so the engine is asked once. Cancelling a
    // retry that still waits also answers "-", but it does fail the line, and a request that comes
    // later is new.
    case Step::Cancel: return cancelled(tracker.cancel(step.number));
    case Step::Retry: {
      // Gives an address only for a failed line. It then counts as running at 0 B, which is why a
      // second retry before the request arrives gets nothing.
      auto again = tracker.retry(step.number, now_ms);
      return again ? "ask " + again->address + " as " + again->name : "-";
    }
    // Removes the line at once, even a running one, and returns the id to cancel. The tracker
    // still remembers the id until its end arrives, so the end is answered with "discard", and
    // only afterwards is the same id a new request.
    case Step::Dismiss: return cancelled(tracker.dismiss(step.number));
    case Step::DismissSkipped: tracker.dismiss_skipped(); return {};
    case Step::Skip: tracker.skipped(); return {};
    case Step::Wait: now_ms += static_cast<std::int64_t>(step.number); return {};
    // The limit is inclusive: after kRetryWaitMs - 1 the answer is "-", and one millisecond more
    // gives "expired". A second call then finds nothing, and the line, failed again, may be
    // retried with a full new wait.
    case Step::Expire: return tracker.expire_retries(now_ms) ? "expired" : "-";
  }
  // Each kind returns inside the switch; this serves a value outside the enumerators and gives the
  // function a return on every path.
  return {};
}

// The lines at the end, as the strip says them in English, with their key and the download
// they follow ("1 #7 Downloading a.bin: 0 B").
std::vector<std::string> lines(const DownloadTracker& tracker) {
  std::vector<std::string> out;
  // Rows are taken in the tracker's own order, so the expected lists check the order of the lines
  // too. A line without a download id, such as a saved or waiting one, is printed without the #
  // part.
  for (const Row& row : tracker.rows())
    out.push_back(std::to_string(row.key) + (row.download ? " #" + std::to_string(*row.download) : "") + " " +
                  row_text(row, Language::English));
  // The skipped count is no row and has no key; it comes last and is left out at zero.
  if (tracker.skipped_count()) out.push_back("skipped " + std::to_string(tracker.skipped_count()));
  return out;
}

struct TrackerCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  std::string what;
  std::vector<Step> steps;
  std::vector<std::string> lines;
};

class Tracker : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(Tracker, FollowsTheLifecycle) {
  DownloadTracker tracker;
  std::int64_t now_ms = 1'000;
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    // EXPECT lets the remaining steps run after a mismatch, so the first failing index, counted
    // from 0, is the one to look at; later ones may only follow from it.
    EXPECT_EQ(apply(tracker, now_ms, step), step.answer) << "step " << i;
  }
  EXPECT_EQ(lines(tracker), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, Tracker, ::testing::Values(
    TrackerCase{"requested_and_saved",
                {request(7, "https://site/a.bin", "new"), start(7, "a.bin", "row 1"), progress(7, 50),
                 end(7, EngineEnd::Completed, "publish 1"), saved(1, "a (1).bin")},
                {"1 Saved: a (1).bin"}},
    TrackerCase{"running_shows_progress", {start(7, "a.bin", "row 1"), progress(7, 50)}, {"1 #7 Downloading a.bin: 50% (50 B of 100 B)"}},
    TrackerCase{"restarted_under_the_same_id_goes_on_in_its_line",
                {start(7, "a.bin", "row 1"), progress(7, 30), request(7, "https://site/a.bin", "restarted 1"),
                 end(7, EngineEnd::Completed, "publish 1"), saved(1, "a.bin")},
                {"1 Saved: a.bin"}},
    TrackerCase{"interrupted_is_cancelled_and_the_interruption_is_the_reason",
                {start(7, "a.bin", "row 1"), interrupt(7, Failure::Disconnected, "cancel"), end(7, EngineEnd::Cancelled, "discard 1")},
                {"1 a.bin was not saved: the connection to the server was cut off"}},
    TrackerCase{"interrupted_and_ended_by_the_engine_itself",
                {start(7, "a.bin", "row 1"), end(7, EngineEnd::Interrupted, "discard 1", Failure::NoSpace)},
                {"1 a.bin was not saved: the disk is full"}},
    TrackerCase{"a_move_out_that_fails",
                {start(7, "a.bin", "row 1"), end(7, EngineEnd::Completed, "publish 1"), file_failed(1, "folder /d: it is not a folder")},
                {"1 a.bin was not saved: folder /d: it is not a folder"}},
    TrackerCase{"cancelled_by_the_player",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), cancel(1, "-"), end(7, EngineEnd::Cancelled, "discard 1")},
                {"1 a.bin was not saved: the download was cancelled"}},
    TrackerCase{"cancelled_while_its_last_bytes_came_is_not_saved",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Completed, "discard 1")},
                {"1 a.bin was not saved: the download was cancelled"}},
    TrackerCase{"cancelled_while_interrupted_says_cancelled",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), interrupt(7, Failure::Disconnected, "cancel"),
                 end(7, EngineEnd::Cancelled, "discard 1")},
                {"1 a.bin was not saved: the download was cancelled"}},
    TrackerCase{"a_finished_line_cannot_be_cancelled",
                {start(7, "a.bin", "row 1"), end(7, EngineEnd::Completed, "publish 1"), saved(1, "a.bin"), cancel(1, "-")},
                {"1 Saved: a.bin"}},
    TrackerCase{"retried_after_a_failure_runs_again_in_its_line",
                {start(7, "a.bin", "row 1"), interrupt(7, Failure::Disconnected, "cancel"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), request(9, "https://site/other.bin", "new"),
                 request(9, "https://site/a.bin", "retry 1"), retried(1, 9), progress(9, 10),
                 end(9, EngineEnd::Completed, "publish 1"), saved(1, "a.bin")},
                {"1 Saved: a.bin"}},
    TrackerCase{"retry_waiting_for_its_request",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), retry(1, "-")},
                {"1 Downloading a.bin: 0 B"}},
    TrackerCase{"a_retry_takes_the_first_request_alone",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), request(9, "https://site/a.bin", "retry 1"),
                 request(10, "https://site/a.bin", "new")},
                {"1 Downloading a.bin: 0 B"}},
    TrackerCase{"a_retry_whose_request_never_comes_fails_again_and_can_be_retried",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), wait(kRetryWaitMs - 1), expire("-"), wait(1), expire("expired"),
                 expire("-"), request(9, "https://site/a.bin", "new"), retry(1, "ask https://site/a.bin as a.bin"),
                 wait(kRetryWaitMs - 1), request(10, "https://site/a.bin", "retry 1")},
                {"1 Downloading a.bin: 0 B"}},
    TrackerCase{"a_late_request_for_an_expired_retry_is_a_new_one",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), wait(kRetryWaitMs), request(9, "https://site/a.bin", "new")},
                {"1 a.bin was not saved: the server stopped answering"}},
    TrackerCase{"a_waiting_retry_cancelled_runs_nothing",
                {start(7, "a.bin", "row 1"), cancel(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard 1"),
                 retry(1, "ask https://site/a.bin as a.bin"), cancel(1, "-"), request(9, "https://site/a.bin", "new")},
                {"1 a.bin was not saved: the download was cancelled"}},
    TrackerCase{"only_failed_lines_are_retried",
                {start(7, "a.bin", "row 1"), retry(1, "-"), end(7, EngineEnd::Completed, "publish 1"), saved(1, "a.bin"), retry(1, "-")},
                {"1 Saved: a.bin"}},
    TrackerCase{"dismissing_a_running_line_cancels_its_download",
                {start(7, "a.bin", "row 1"), dismiss(1, "cancel 7"), end(7, EngineEnd::Cancelled, "discard"),
                 request(7, "https://site/a.bin", "new")},
                {}},
    TrackerCase{"dismissed_while_its_last_bytes_came_is_not_saved",
                {start(7, "a.bin", "row 1"), dismiss(1, "cancel 7"), end(7, EngineEnd::Completed, "discard")},
                {}},
    TrackerCase{"dismissing_a_finished_line_cancels_nothing",
                {start(7, "a.bin", "row 1"), end(7, EngineEnd::Completed, "publish 1"), saved(1, "a.bin"), dismiss(1, "-"), dismiss(1, "-")},
                {}},
    TrackerCase{"skipped_requests_are_counted", {skip(), skip(), skip()}, {"skipped 3"}},
    TrackerCase{"the_skipped_count_goes_alone",
                {start(7, "a.bin", "row 1"), skip(), skip(), dismiss_skipped(), skip()}, {"1 #7 Downloading a.bin: 0 B", "skipped 1"}},
    TrackerCase{"a_fifth_line_pushes_out_the_oldest_finished_one",
                {start(1, "1.bin", "row 1"), start(2, "2.bin", "row 2"), end(2, EngineEnd::Completed, "publish 2"), saved(2, "2.bin"),
                 start(3, "3.bin", "row 3"), end(3, EngineEnd::Cancelled, "discard 3"), start(4, "4.bin", "row 4"),
                 start(5, "5.bin", "row 5")},
                {"1 #1 Downloading 1.bin: 0 B", "3 3.bin was not saved: the download was cancelled", "4 #4 Downloading 4.bin: 0 B",
                 "5 #5 Downloading 5.bin: 0 B"}},
    TrackerCase{"events_of_unknown_downloads_change_nothing",
                {start(7, "a.bin", "row 1"), progress(8, 5), interrupt(8, Failure::NoSpace, "-"), end(8, EngineEnd::Completed, "discard"),
                 cancel(5, "-"), retry(5, "-"), dismiss(5, "-")},
                {"1 #7 Downloading a.bin: 0 B"}}),
    [](const auto& info) { return info.param.what; });

struct ControlsCase {
  RowState state;
  Language language;
  RowControls::Action action;
  std::string label;
  bool removable;
};

// A running line offers Cancel and no removal, although the tracker can dismiss one. Saved and
// failed lines are removable, and their action depends on how they ended.
TEST(RowControls, FollowTheLinesState) {
  for (const ControlsCase& c : std::vector<ControlsCase>{
           {RowState::Running, Language::English, RowControls::Cancel, "Cancel", false},
           {RowState::Running, Language::Russian, RowControls::Cancel, "Отменить", false},
           {RowState::Saved, Language::English, RowControls::OpenFolder, "Open folder", true},
           {RowState::Saved, Language::Russian, RowControls::OpenFolder, "Открыть папку", true},
           {RowState::Failed, Language::English, RowControls::Retry, "Retry", true},
           {RowState::Failed, Language::Russian, RowControls::Retry, "Повторить", true},
       }) {
    const RowControls controls = row_controls(c.state, c.language);
    EXPECT_EQ(controls.action, c.action) << c.label;
    EXPECT_EQ(controls.label, c.label);
    EXPECT_EQ(controls.removable, c.removable) << c.label;
  }
}

TEST(StripFocus, StaysInTheStripWhileItShowsAControl) {
  // The cases fix an order of precedence: a hidden strip sends focus to the page whatever it still
  // holds, then lines come before the skipped count, and an empty strip gives focus back to the
  // page.
  const struct {
    const char* name;
    bool shown, has_rows, skipped_shown;
    StripFocus focus;
  } cases[] = {
      {"a line went, others stay: the top line's button", true, true, false, StripFocus::FirstLine},
      {"a line went, lines and the skipped count stay: still the top line", true, true, true, StripFocus::FirstLine},
      {"the last line went, the skipped count stays: its ×", true, false, true, StripFocus::SkippedCount},
      {"the last line went: the page", false, false, false, StripFocus::Page},
      {"the strip hid for a page's full screen: the page", false, true, true, StripFocus::Page},
  };
  for (const auto& c : cases) EXPECT_EQ(focus_after_strip_lost_it(c.shown, c.has_rows, c.skipped_shown), c.focus) << c.name;
}

TEST(ProgressThousandths, OfTheTotalWhenKnown) {
  // The largest value catches arithmetic that overflows: received * 1000 would not fit in 64 bits.
  // kHuge / 2 is rounded down and so lies just under half, which gives 499 and not 500, as the
  // result is cut off, not rounded. An unknown or zero total gives 0 without dividing, and 5000 of
  // 1000 stops at 1000.
  constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t received;
    std::optional<std::uint64_t> total;
    int thousandths;
  } cases[] = {
      {500, std::nullopt, 0}, {500, 0, 0},     {0, 1000, 0},        {1, 3, 333},
      {999, 1000, 999},       {1000, 1000, 1000}, {5000, 1000, 1000}, {kHuge / 2, kHuge, 499},
      {kHuge, kHuge, 1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress_thousandths(c.received, c.total), c.thousandths)
        << c.received << " of " << (c.total ? std::to_string(*c.total) : "?");
}

}  // namespace
}  // namespace oru::downloads
