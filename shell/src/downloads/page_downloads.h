#pragma once
// The downloads of one window's page, from the engine's requests to the strip's lines: who asked
// for each (from the page's document and frame requests, as the engine reports them), whether
// the gate lets it run, under what name, which line a request or an end belongs to, and what the
// player's acts on a line do. The window shell reports the engine's events and the player's, and
// carries out the answers (accepting, cancelling, the files); nothing here touches either.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "downloads/gate.h"
#include "downloads/tracker.h"

namespace oru::downloads {

// Which document asked for which address lately, as the engine reports the requests of documents
// and frames (a download's request among them), and whether the page has held a frame of another
// origin. The engine tells a download's requester nowhere else. The latter is never forgotten:
// the engine gives no sure sign of a new top-level document (a download's own request looks like
// one), and a frame of another origin may stay across the site's own moves in history.
class RequestLog {
 public:
  // How many of the latest addresses are kept.
  static constexpr std::size_t kKept = 64;

  // A request for a document (`frame` false) or a frame's document at `address`, made by the
  // document at `requester` (empty when none is named), while the page shows `top_level_address`.
  void requested(bool frame, std::string_view address, std::string_view requester, std::string_view top_level_address);
  // Who asked for a download of `address` in a page that shows `top_level_address`.
  Initiator initiator_of(std::string_view address, std::string_view top_level_address) const;

 private:
  std::deque<std::pair<std::string, std::string>> recent_;  // address, requester; the latest last
  bool frames_of_other_origins_ = false;
};

// What the window does with a request of the engine's.
struct RequestAnswer {
  enum Kind {
    Ignore,   // not accepted (the engine drops it), and not shown: a frame's without the player
    Refuse,   // not accepted; the strip counts it as skipped
    Restart,  // the engine starts a running download again: it goes on in its temporary folder
    Start,    // accepted, into a temporary folder of its own
  } kind;
  RowKey row = 0;    // Start
  std::string name;  // Start: the safe name; the final one may get a number
  friend bool operator==(const RequestAnswer&, const RequestAnswer&) = default;
};

class PageDownloads {
 public:
  // A request of the engine's at `now_ms` (a steady clock) for `address`, with the name the
  // engine suggests, while the page shows `top_level_address`.
  RequestAnswer requested(DownloadId id, std::string_view address, std::string_view suggested_name,
                          std::string_view top_level_address, std::int64_t now_ms);
  // An admitted download could not be given its temporary folder: `reason` in the player's words.
  void staging_failed(DownloadId id, std::string reason);
  // The engine's progress report; a total of zero or less is not known.
  void progress(DownloadId id, std::int64_t received, std::int64_t total);
  // The engine's end of a download (see DownloadTracker::ended).
  Ending ended(DownloadId id, EngineEnd end, Failure engine_failure);

  // The player clicked or pressed a key in the page.
  void player_acted(std::int64_t now_ms) { gate_.player_acted(now_ms); }
  // The folder a saved line's "Open folder" opens.
  std::optional<std::string> folder_to_open(RowKey row) const;

  RequestLog& requests() { return requests_; }
  DownloadTracker& tracker() { return tracker_; }
  const DownloadTracker& tracker() const { return tracker_; }

 private:
  void gate_finished(DownloadId id);

  RequestLog requests_;
  DownloadGate gate_;
  DownloadTracker tracker_;
  std::unordered_map<DownloadId, std::string> admitted_;  // the gate's running downloads, by id
};

}  // namespace oru::downloads
