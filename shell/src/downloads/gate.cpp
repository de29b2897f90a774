/*
 * Tests a download request against one limit after another and counts it only when all let it
 * pass, so a refusal uses nothing up. A start holds its place in running_ until finished() is
 * called with the same address, while its time counts until it is kStartWindowMs old. An act of
 * the player's clears both the frame's used-up act and the count of unbacked starts.
 */
#include "downloads/gate.h"

#include <algorithm>

namespace oru::downloads {

Admission DownloadGate::admit(std::string_view address, Initiator initiator, std::int64_t now_ms) {
  while (!recent_starts_.empty() && now_ms - recent_starts_.front() >= kStartWindowMs) recent_starts_.pop_front();
  // The bound is inclusive: an act at 1000 still counts at 6000, not at 6001.
  const bool gesture = last_act_ms_ && now_ms - *last_act_ms_ <= kGestureMs;
  if (initiator == Initiator::OtherOrigin && (!gesture || act_used_by_frame_)) return Admission::NoGesture;
  if (std::find(running_.begin(), running_.end(), address) != running_.end()) return Admission::SameAddressRunning;
  if (running_.size() >= kMaxRunning) return Admission::TooManyRunning;
  if (recent_starts_.size() >= kMaxStartsPerWindow) return Admission::TooManyRecently;
  // A retry needs no gesture, yet the limits above hold for it too.
  const bool backed = gesture || initiator == Initiator::Player;
  if (!backed && starts_without_player_ >= kMaxStartsWithoutPlayer) return Admission::TooManyWithoutPlayer;
  if (!backed) ++starts_without_player_;
  if (initiator == Initiator::OtherOrigin) act_used_by_frame_ = true;
  running_.emplace_back(address);
  recent_starts_.push_back(now_ms);
  return Admission::Start;
}

void DownloadGate::finished(std::string_view address) {
  if (auto it = std::find(running_.begin(), running_.end(), address); it != running_.end()) running_.erase(it);
}

void DownloadGate::player_acted(std::int64_t now_ms) {
  last_act_ms_ = now_ms;
  act_used_by_frame_ = false;
  starts_without_player_ = 0;
}

}  // namespace oru::downloads
