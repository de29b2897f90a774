#pragma once
// One of the program's small files kept up to date from whichever thread writes it: the UI
// thread offers each new content and a worker writes it, so the UI never waits on the disk,
// and the exit writes whatever is still unwritten.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

#include "result/result.h"

namespace oru::files {

class NewestWriter {
 public:
  explicit NewestWriter(std::filesystem::path file) : file_(std::move(file)) {}

  void offer(std::string content);
  // Writes the newest offered content unless it is already on disk: creates the folder, then
  // replaces the file atomically. A failure leaves the old file and is tried again next time.
  Status flush();

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  std::string newest_;
  std::uint64_t offered_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace oru::files
