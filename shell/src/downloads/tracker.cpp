/*
 * Turns engine events and player actions into changes of a short list of rows and answers with
 * what the caller has to do next. A request goes through place, then started or retried ties its
 * id to a row; progress and interrupted find the row by that id until ended unties it. After a
 * Publish answer the row stays Running until saved or failed settles it by key. Nothing here
 * locks, so calls must not overlap.
 */
#include "downloads/tracker.h"

#include <algorithm>

namespace oru::downloads {

Row* DownloadTracker::row_of(DownloadId id) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.download == id; });
  return it == rows_.end() ? nullptr : &*it;
}

Row* DownloadTracker::row_at(RowKey key) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; });
  return it == rows_.end() ? nullptr : &*it;
}

Placement DownloadTracker::place(DownloadId id, std::string_view address, std::int64_t now_ms) {
  for (const Row& row : rows_)
    if (row.download == id) return {Placement::Restarted, row.key};
  // Runs before the search, so a retry whose time is up fails here and cannot claim the request.
  expire_retries(now_ms);
  for (Row& row : rows_)
    if (row.retry_until_ms && row.address == address) {
      // Without a deadline the row matches no second request for the address and no longer
      // expires; it stays Running without an id until retried sets one.
      row.retry_until_ms.reset();
      return {Placement::Retry, row.key};
    }
  return {Placement::New, std::nullopt};
}

// The deadline itself is already too late: a retry made at 1000 ms still waits at 30999 and fails
// at 31000.
bool DownloadTracker::expire_retries(std::int64_t now_ms) {
  bool any = false;
  for (Row& row : rows_)
    if (row.retry_until_ms && now_ms >= *row.retry_until_ms) {
      fail(row, Failure::NetworkTimeout, {});
      any = true;
    }
  return any;
}

RowKey DownloadTracker::started(DownloadId id, std::string address, std::string name) {
  if (rows_.size() >= kMaxRows) {
    // Rows stand in order of arrival, so the first one not Running is the oldest. A waiting retry
    // counts as Running and stays. If all four run, nothing is erased and the list grows to five.
    auto oldest = std::find_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.state != RowState::Running; });
    if (oldest != rows_.end()) rows_.erase(oldest);
  }
  Row row;
  row.key = next_key_++;
  row.address = std::move(address);
  row.name = std::move(name);
  row.download = id;
  rows_.push_back(std::move(row));
  return rows_.back().key;
}

void DownloadTracker::retried(RowKey key, DownloadId id) {
  if (Row* row = row_at(key)) row->download = id;
}

void DownloadTracker::progress(DownloadId id, std::uint64_t received, std::optional<std::uint64_t> total) {
  if (Row* row = row_of(id)) {
    row->received = received;
    row->total = total;
  }
}

bool DownloadTracker::interrupted(DownloadId id, Failure failure) {
  if (!row_of(id)) return false;
  // Keeps one entry per id, so the latest interruption is the one that ended reports.
  std::erase_if(interruptions_, [&](const Interruption& i) { return i.id == id; });
  interruptions_.push_back({id, failure});
  return true;
}

std::optional<Failure> DownloadTracker::pending_interruption(DownloadId id) {
  auto it = std::find_if(interruptions_.begin(), interruptions_.end(), [&](const Interruption& i) { return i.id == id; });
  if (it == interruptions_.end()) return std::nullopt;
  const Failure failure = it->failure;
  interruptions_.erase(it);
  return failure;
}

Ending DownloadTracker::ended(DownloadId id, EngineEnd end, Failure engine_failure) {
  // Taken before the row is looked up, so the entry goes even when the row was dismissed and
  // cannot colour a later download with the same id.
  const std::optional<Failure> interruption = pending_interruption(id);
  Row* row = row_of(id);
  if (!row) return {Ending::Discard, std::nullopt, std::nullopt};
  row->download.reset();
  // A download the player cancelled is not saved even when its last bytes came meanwhile.
  if (end == EngineEnd::Completed && !row->cancelling) return {Ending::Publish, row->key, std::nullopt};
  // The player's cancel comes first, then the stored interruption, then the engine's reason. A
  // download the window cancelled after an interruption thus ends as EngineEnd::Cancelled but
  // shows the interruption's failure.
  Failure failure = Failure::Cancelled;
  if (row->cancelling) failure = Failure::Cancelled;
  else if (interruption) failure = *interruption;  // the window cancelled it after the engine's interruption
  else if (end == EngineEnd::Interrupted) failure = engine_failure;
  fail(*row, failure, {});
  return {Ending::Discard, row->key, failure};
}

void DownloadTracker::saved(RowKey key, std::string name, std::string folder) {
  if (Row* row = row_at(key)) {
    row->state = RowState::Saved;
    row->name = std::move(name);
    row->folder = std::move(folder);
    row->cancelling = false;
  }
}

// The only place that sets Failed. Dropping the id keeps late events of the old download off the
// row, and clearing cancelling lets a retried row be cancelled again.
void DownloadTracker::fail(Row& row, std::optional<Failure> failure, std::string reason) {
  row.state = RowState::Failed;
  row.download.reset();
  row.retry_until_ms.reset();
  row.failure = failure;
  row.reason = std::move(reason);
  row.cancelling = false;
}

void DownloadTracker::failed(RowKey key, std::string reason) {
  if (Row* row = row_at(key)) fail(*row, std::nullopt, std::move(reason));
}

std::optional<DownloadId> DownloadTracker::cancel(RowKey key) {
  Row* row = row_at(key);
  if (!row || row->state != RowState::Running || row->cancelling) return std::nullopt;
  if (!row->download) {
    // A retry that the engine has not asked for yet: nothing runs.
    fail(*row, Failure::Cancelled, {});
    return std::nullopt;
  }
  // The row stays Running until ended is called for it; meanwhile the flag makes a second cancel
  // return nothing.
  row->cancelling = true;
  return row->download;
}

std::optional<RetryRequest> DownloadTracker::retry(RowKey key, std::int64_t now_ms) {
  Row* row = row_at(key);
  if (!row || row->state != RowState::Failed) return std::nullopt;
  row->state = RowState::Running;
  // The id is empty since fail cleared it, so only the address can lead the new request to this
  // row.
  row->retry_until_ms = now_ms + kRetryWaitMs;
  row->received = 0;
  row->total.reset();
  row->failure.reset();
  row->reason.clear();
  return RetryRequest{row->address, row->name};
}

std::optional<DownloadId> DownloadTracker::dismiss(RowKey key) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.key == key; });
  if (it == rows_.end()) return std::nullopt;
  // Copied before the erase destroys the row. Later events for this id find no row, and ended then
  // answers Discard without a key.
  const std::optional<DownloadId> running = it->download;
  rows_.erase(it);
  return running;
}

std::string row_text(const Row& row, Language language) {
  switch (row.state) {
    case RowState::Running: return progress_text(row.name, row.received, row.total, language);
    case RowState::Saved: return saved_text(row.name, language);
    case RowState::Failed:
      return failed_text(row.name, row.reason.empty() ? failure_text(row.failure.value_or(Failure::FileFailed), language) : row.reason,
                         language);
  }
  return {};
}

StripFocus focus_after_strip_lost_it(bool strip_shown, bool has_rows, bool skipped_shown) {
  if (strip_shown && has_rows) return StripFocus::FirstLine;
  if (strip_shown && skipped_shown) return StripFocus::SkippedCount;
  return StripFocus::Page;
}

int progress_thousandths(std::uint64_t received, std::optional<std::uint64_t> total) {
  if (!total || *total == 0) return 0;
  const unsigned __int128 done = std::min(received, *total);
  // 128 bits keep done * 1000 from overflowing; 1 of 3 bytes gives 333, and 5 of 3 is capped at
  // 1000.
  return static_cast<int>(done * 1000 / *total);
}

RowControls row_controls(RowState state, Language language) {
  switch (state) {
    case RowState::Running: return {RowControls::Cancel, cancel_label(language), false};
    case RowState::Saved: return {RowControls::OpenFolder, open_folder_label(language), true};
    case RowState::Failed: return {RowControls::Retry, retry_label(language), true};
  }
  return {RowControls::Retry, retry_label(language), true};
}

}  // namespace oru::downloads
