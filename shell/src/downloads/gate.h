#pragma once
// Which download requests are carried out: a page that asks for hundreds at once must not
// flood the folder or the window.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace oru::downloads {

enum class Admission {
  Start,
  SameAddressRunning,  // that address is being downloaded already
  TooManyRunning,
  TooManyRecently,
};

inline constexpr std::size_t kMaxRunning = 3;
inline constexpr std::size_t kMaxStartsPerWindow = 10;
inline constexpr std::int64_t kStartWindowMs = 10'000;

class DownloadGate {
 public:
  // The answer for a new request at `now_ms` (a steady clock); a start is counted at once.
  Admission admit(std::string_view address, std::int64_t now_ms);
  // A started download ended, however it ended.
  void finished(std::string_view address);

  std::size_t running() const { return running_.size(); }

 private:
  std::vector<std::string> running_;
  std::deque<std::int64_t> recent_starts_;
};

}  // namespace oru::downloads
