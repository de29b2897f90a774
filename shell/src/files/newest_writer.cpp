/*
 * Holds the latest content for one file and writes it on flush when two counters differ.
 */
#include "files/newest_writer.h"

#include "files/state_file.h"

namespace oru::files {

void NewestWriter::offer(std::string content) {
  const std::lock_guard lock(mutex_);
  newest_ = std::move(content);
  ++offered_;
}

Status NewestWriter::flush() {
  const std::lock_guard lock(mutex_);
  // Three offers before a flush leave 3 against 0, and one write of the last content settles them.
  if (written_ == offered_) return success();
  std::error_code failure;
  std::filesystem::create_directories(file_.parent_path(), failure);
  if (failure) return error(failure.message());
  if (Status replaced = replace_file(file_, newest_); !replaced) return replaced;
  written_ = offered_;
  return success();
}

}  // namespace oru::files
