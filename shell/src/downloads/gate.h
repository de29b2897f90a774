#pragma once
// Which download requests are carried out: a page that asks for hundreds at once, or for one a
// second for ever, must not flood the folder or the window, and a frame of another origin inside
// the site's page saves nothing unless the player just acted.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::downloads {

// Who asked for a download.
enum class Initiator {
  Site,         // the top-level document's origin (the site's pages and their own frames)
  OtherOrigin,  // a frame of another origin, or unknown once the page has held one
  Player,       // the program, for the player (a retry from the strip)
};

enum class Admission {
  Start,
  SameAddressRunning,    // that address is being downloaded already
  TooManyRunning,
  TooManyRecently,       // a burst
  TooManyWithoutPlayer,  // the page saved enough since the player last acted
  NoGesture,             // a frame of another origin, and the player did not just act
};

inline constexpr std::size_t kMaxRunning = 3;
inline constexpr std::size_t kMaxStartsPerWindow = 10;
inline constexpr std::int64_t kStartWindowMs = 10'000;
// Downloads that no recent act of the player's backs, between two of them.
inline constexpr std::size_t kMaxStartsWithoutPlayer = 10;
// How long a click or a key press counts as the player's gesture (as a browser's transient
// activation does).
inline constexpr std::int64_t kGestureMs = 5'000;

class DownloadGate {
 public:
  // The answer for a new request at `now_ms` (a steady clock); a start is counted at once.
  Admission admit(std::string_view address, Initiator initiator, std::int64_t now_ms);
  // A started download ended, however it ended.
  void finished(std::string_view address);
  // The player clicked or pressed a key in the page: one download of a frame of another origin
  // may follow, and the page's count of downloads without the player starts again.
  void player_acted(std::int64_t now_ms);

  std::size_t running() const { return running_.size(); }

 private:
  std::vector<std::string> running_;
  std::deque<std::int64_t> recent_starts_;
  std::optional<std::int64_t> last_act_ms_;
  bool act_used_by_frame_ = false;
  std::size_t starts_without_player_ = 0;
};

}  // namespace oru::downloads
