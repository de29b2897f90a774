#pragma once
// The message a later start writes to the first instance's Unix-domain socket:
//
//   offset  size  field
//   0       4     "oru" 0x01 (format and version)
//   4       8     tag, little-endian
//   12      4     payload length in bytes, little-endian
//   16      4     activation token length in bytes, little-endian
//   20      ...   payload, then token
//
// A whole frame is at most kMaxFrameBytes; the token at most kMaxTokenBytes.
// The first instance answers a complete frame with the single byte 1.
#include <cstddef>
#include <string>
#include <string_view>

#include "instance_guard/transport.h"

namespace oru::instance_guard {

inline constexpr std::size_t kFrameHeaderBytes = 20;
inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;
inline constexpr std::size_t kMaxTokenBytes = 4096;
inline constexpr char kFrameAnswer = 1;

// A token over kMaxTokenBytes is left off. Arguments that would take the frame
// over kMaxFrameBytes are left off whole, from the end (the first instance only
// needs to learn that a start happened); if even the directory does not fit,
// the payload is empty.
std::string encode_frame(const StartInfo& start);

enum class FrameStatus { NeedMore, Complete, Invalid };

struct FrameParse {
  FrameStatus status = FrameStatus::NeedMore;
  StartInfo frame;  // Complete only; the token as valid UTF-8
};

// Reads a frame from the bytes received so far. Invalid as soon as the bytes
// cannot begin a frame within the limits; bytes after a complete frame are ignored.
FrameParse parse_frame(std::string_view received);

}  // namespace oru::instance_guard
