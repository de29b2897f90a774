/*
 * Takes each engine request through the tracker, which tells a restart or a retry from a new
 * download, then through the request log for who asked, and last through the gate. The log must
 * therefore hear of a download's request before the download itself is reported. An admitted id
 * keeps its address in admitted_ until its end or a staging failure gives the gate's place back.
 */
#include "downloads/page_downloads.h"

#include <algorithm>

#include "downloads/file_name.h"
#include "downloads/initiator.h"

namespace oru::downloads {

void RequestLog::requested(bool frame, std::string_view address, std::string_view requester,
                           std::string_view top_level_address) {
  if (frame && frame_of_other_origin(address, requester, top_level_address)) frames_of_other_origins_ = true;
  // An address is kept once, with its latest requester, and moves to the end; so the entry dropped
  // at the limit is the one asked for longest ago.
  std::erase_if(recent_, [&](const auto& entry) { return entry.first == address; });
  recent_.emplace_back(address, requester);
  if (recent_.size() > kKept) recent_.pop_front();
}

Initiator RequestLog::initiator_of(std::string_view address, std::string_view top_level_address) const {
  std::optional<std::string_view> requester;
  const auto latest = std::find_if(recent_.rbegin(), recent_.rend(), [&](const auto& entry) { return entry.first == address; });
  if (latest != recent_.rend()) requester = latest->second;
  // An address not in the log passes no requester, and one logged without a requester passes an
  // empty one; both are then judged by the frame flag alone.
  return downloads::initiator_of(address, requester, top_level_address, frames_of_other_origins_);
}

RequestAnswer PageDownloads::requested(DownloadId id, std::string_view address, std::string_view suggested_name,
                                       std::string_view top_level_address, std::int64_t now_ms) {
  // A restart returns before the gate, so it takes no second place and does not count as a new
  // start.
  const Placement placement = tracker_.place(id, address, now_ms);
  if (placement.kind == Placement::Restarted) return {RequestAnswer::Restart};
  // A retry is the player's own: it needs no gesture of theirs.
  const Initiator initiator =
      placement.kind == Placement::Retry ? Initiator::Player : requests_.initiator_of(address, top_level_address);
  const Admission admission = gate_.admit(address, initiator, now_ms);
  // A frame's attempt without the player says nothing: the strip is not the frame's to fill.
  if (admission == Admission::NoGesture) return {RequestAnswer::Ignore};
  if (admission != Admission::Start) {
    // A refused retry has a row already, which is cancelled; a new request has none and only adds
    // to the skipped count.
    if (placement.row) (void)tracker_.cancel(*placement.row);
    tracker_.skipped();
    return {RequestAnswer::Refuse};
  }
  // The gate frees places by address, but later events name only the id.
  admitted_.insert_or_assign(id, std::string(address));
  std::string name = safe_file_name(suggested_name);
  if (placement.row) {
    tracker_.retried(*placement.row, id);
    return {RequestAnswer::Start, *placement.row, std::move(name)};
  }
  const RowKey row = tracker_.started(id, std::string(address), name);
  return {RequestAnswer::Start, row, std::move(name)};
}

// Erasing the entry makes a second call for the same id do nothing. Otherwise it could free the
// place of a newer download of the same address.
void PageDownloads::gate_finished(DownloadId id) {
  const auto it = admitted_.find(id);
  if (it == admitted_.end()) return;
  gate_.finished(it->second);
  admitted_.erase(it);
}

void PageDownloads::staging_failed(DownloadId id, std::string reason) {
  gate_finished(id);
  const auto& rows = tracker_.rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.download == id; });
  if (row != rows.end()) tracker_.failed(row->key, std::move(reason));
}

void PageDownloads::progress(DownloadId id, std::int64_t received, std::int64_t total) {
  // A negative count becomes 0, since the cast would turn -1 into an enormous number.
  tracker_.progress(id, static_cast<std::uint64_t>(std::max<std::int64_t>(received, 0)),
                    total > 0 ? std::optional<std::uint64_t>(total) : std::nullopt);
}

Ending PageDownloads::ended(DownloadId id, EngineEnd end, Failure engine_failure) {
  gate_finished(id);
  return tracker_.ended(id, end, engine_failure);
}

std::optional<std::string> PageDownloads::folder_to_open(RowKey key) const {
  const auto& rows = tracker_.rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == key; });
  // Only a saved row gives its folder; an unknown key gives nothing.
  if (row == rows.end() || row->state != RowState::Saved) return std::nullopt;
  return row->folder;
}

}  // namespace oru::downloads
