/*
 * Weighs a download request against the addresses now running and the start times within a sliding
 * window. finished frees the running slot but leaves the start time, so quick downloads still use
 * up the window.
 */
#include "downloads/gate.h"

#include <algorithm>

namespace oru::downloads {

Admission DownloadGate::admit(std::string_view address, std::int64_t now_ms) {
  while (!recent_starts_.empty() && now_ms - recent_starts_.front() >= kStartWindowMs) recent_starts_.pop_front();
  if (std::find(running_.begin(), running_.end(), address) != running_.end()) return Admission::SameAddressRunning;
  if (running_.size() >= kMaxRunning) return Admission::TooManyRunning;
  if (recent_starts_.size() >= kMaxStartsPerWindow) return Admission::TooManyRecently;
  running_.emplace_back(address);
  // Refused requests are not recorded, so they never lengthen the wait.
  recent_starts_.push_back(now_ms);
  return Admission::Start;
}

void DownloadGate::finished(std::string_view address) {
  if (auto it = std::find(running_.begin(), running_.end(), address); it != running_.end()) running_.erase(it);
}

}  // namespace oru::downloads
