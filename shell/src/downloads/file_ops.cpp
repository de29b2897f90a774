/*
 * Moves a file handle between HeldFile objects; the source is left with kNone, so one object owns
 * it.
 */
#include "downloads/file_ops.h"

#include <utility>

namespace oru::downloads {

HeldFile::HeldFile(HeldFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  release();
  handle_ = std::exchange(other.handle_, kNone);
  return *this;
}

}  // namespace oru::downloads
