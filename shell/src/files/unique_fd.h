#pragma once
// A POSIX file descriptor that the program owns: closed when its owner goes. POSIX systems only.
#include <unistd.h>

#include <utility>

namespace oru::files {

struct UniqueFd {
  int fd = -1;  // negative: none

  UniqueFd() = default;
  explicit UniqueFd(int owned) : fd(owned) {}
  UniqueFd(UniqueFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset();
    fd = std::exchange(other.fd, -1);
    return *this;
  }
  ~UniqueFd() { reset(); }

  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Closes now, for a close whose failure counts (it may report a failed write): close's result.
  int close() { return ::close(std::exchange(fd, -1)); }
  explicit operator bool() const { return fd >= 0; }
};

}  // namespace oru::files
