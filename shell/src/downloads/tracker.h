#pragma once
// The downloads of one window as the strip lists them: which engine download each line follows,
// and what each event of the engine or the player makes of it. The window carries the answers
// out (accepting, cancelling, moving files); nothing here touches the engine or the disk.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "downloads/messages.h"

namespace oru::downloads {

using DownloadId = std::uint32_t;  // the engine's id of a download
using RowKey = std::uint64_t;      // a line of the strip

enum class RowState { Running, Saved, Failed };

struct Row {
  RowKey key = 0;
  std::string address;  // what a retry asks for again
  std::string name;     // the safe name; once saved, the name the file got
  std::string folder;   // once saved, the folder it is in (UTF-8)
  RowState state = RowState::Running;
  std::optional<DownloadId> download;  // while the engine runs it; none while a retry waits for it
  std::optional<std::int64_t> retry_until_ms;  // while a retry waits for its request, until when
  std::uint64_t received = 0;
  std::optional<std::uint64_t> total;
  std::optional<Failure> failure;  // why it failed
  std::string reason;              // or the system's words for it (a file operation that failed)
  bool cancelling = false;  // the player cancelled it; the engine has not ended it yet
};

// How the engine says a download ended.
enum class EngineEnd { Completed, Cancelled, Interrupted };

// What becomes of a request of the engine's.
struct Placement {
  enum Kind {
    New,        // a download of its own, if the gate admits it
    Restarted,  // the engine started a running download again under the same id: it goes on
    Retry,      // the request that a retry of the player's asked for
  } kind;
  std::optional<RowKey> row;  // for Restarted and Retry
};

// What becomes of a download that ended.
struct Ending {
  enum Kind { Publish, Discard } kind;
  std::optional<RowKey> row;       // none when its line went meanwhile
  std::optional<Failure> failure;  // why, for Discard with a line
};

// What a retry asks the engine for.
struct RetryRequest {
  std::string address;
  std::string name;
};

// How many lines the strip keeps; a new one pushes out the oldest finished one.
inline constexpr std::size_t kMaxRows = 4;

// How long a retry waits for the engine's request; the engine asks within the server's answer.
inline constexpr std::int64_t kRetryWaitMs = 30'000;

class DownloadTracker {
 public:
  // A Retry is the first request for the address that a waiting retry gets, and the only one.
  Placement place(DownloadId id, std::string_view address, std::int64_t now_ms);
  // An admitted new download: its line.
  RowKey started(DownloadId id, std::string address, std::string name);
  // The request a retry asked for arrived: the line runs again.
  void retried(RowKey row, DownloadId id);
  void progress(DownloadId id, std::uint64_t received, std::optional<std::uint64_t> total);
  // The engine stopped it (a cut connection, a full disk): true when the window should cancel
  // it, so that its files go and it ends.
  bool interrupted(DownloadId id, Failure failure);
  // The engine's end of a download. `engine_failure` is the engine's reason for an interruption.
  // A line whose download is discarded shows it failed at once.
  Ending ended(DownloadId id, EngineEnd end, Failure engine_failure);
  void saved(RowKey row, std::string name, std::string folder);
  // A file operation failed (no folder, no temporary folder, the move out): the system's words.
  void failed(RowKey row, std::string reason);

  // The player's: the download to cancel, if it runs.
  std::optional<DownloadId> cancel(RowKey row);
  // The player's: the request to make again, for a line that failed; it waits kRetryWaitMs for it.
  std::optional<RetryRequest> retry(RowKey row, std::int64_t now_ms);
  // The retries whose request did not come in time fail again, to be retried; whether any did.
  bool expire_retries(std::int64_t now_ms);
  // The player's: the line goes; a download it still follows is cancelled (returned), so that no
  // download runs without a line.
  std::optional<DownloadId> dismiss(RowKey row);
  // The player removed the count of skipped requests.
  void dismiss_skipped() { skipped_ = 0; }

  // A request the gate refused, for the strip's count.
  void skipped() { ++skipped_; }
  std::uint64_t skipped_count() const { return skipped_; }
  const std::deque<Row>& rows() const { return rows_; }

 private:
  static void fail(Row& row, std::optional<Failure> failure, std::string reason);
  Row* row_of(DownloadId id);
  Row* row_at(RowKey key);
  std::deque<Row> rows_;
  std::uint64_t skipped_ = 0;
  RowKey next_key_ = 1;
  std::optional<Failure> pending_interruption(DownloadId id);
  struct Interruption {
    DownloadId id;
    Failure failure;
  };
  std::deque<Interruption> interruptions_;
};

// The line's text in the player's language.
std::string row_text(const Row& row, Language language);

// What a line's button does, what it says, and whether the line's × shows: a running download
// is cancelled first; its line then offers the retry and the ×.
struct RowControls {
  enum Action { Cancel, OpenFolder, Retry } action;
  std::string label;
  bool removable;
};
RowControls row_controls(RowState state, Language language);

// Where the keyboard goes when the strip, as it showed the tracker's lines anew, lost the focus
// that one of its controls had (its line went, or the strip hid): it stays in the strip while the
// strip shows a control, first the top line's, else the skipped count's ×; else back to the page.
enum class StripFocus { FirstLine, SkippedCount, Page };
StripFocus focus_after_strip_lost_it(bool strip_shown, bool has_rows, bool skipped_shown);

// How far a running line's bar is, in thousandths (so that large files fit an int): 0 while the
// total is not known, and never past the end.
int progress_thousandths(std::uint64_t received, std::optional<std::uint64_t> total);

}  // namespace oru::downloads
