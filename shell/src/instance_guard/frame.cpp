/*
 * Turns a start into one frame of bytes and back. encode_frame shortens what does not fit, then
 * writes the header and both texts; parse_frame can be called again on a growing buffer, since it
 * keeps no state and judges the whole of it each time.
 */
#include "instance_guard/frame.h"

#include <algorithm>
#include <cstdint>

#include "text/utf8.h"

namespace oru::instance_guard {
namespace {

constexpr std::string_view kFrameMagic{"oru\x01", 4};

// Lowest byte first, whatever the machine's own order: 1543 (0x0607) in 4 bytes becomes 07 06 00
// 00.
void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_le(std::string_view in, std::size_t offset, int bytes) {
  std::uint64_t value = 0;
  // Without the cast to unsigned char, a byte from 0x80 up could be sign-extended and spoil the
  // higher bits.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[offset + i]);
  return value;
}

}  // namespace

std::string encode_frame(const StartInfo& start) {
  const std::string_view token =
      start.activation_token.size() <= kMaxTokenBytes ? std::string_view(start.activation_token) : std::string_view();
  std::string_view payload = start.payload;
  const std::size_t room = kMaxFrameBytes - kFrameHeaderBytes - token.size();
  if (payload.size() > room) {
    // The search may hit index `room` itself, as the separator is cut off too. With room 5, "/a",
    // 0, "bb", 0, "cc" has a separator at index 5 and keeps the 5 bytes before it.
    const std::size_t last_fitting_separator = payload.rfind('\0', room);
    payload = payload.substr(0, last_fitting_separator == std::string_view::npos ? 0 : last_fitting_separator);
  }
  std::string out(kFrameMagic);
  put_le(out, start.tag, 8);
  put_le(out, payload.size(), 4);
  put_le(out, token.size(), 4);
  out += payload;
  out += token;
  return out;
}

FrameParse parse_frame(std::string_view received) {
  // Compares only what has arrived: "or" may still become a frame, "ox" cannot.
  const std::size_t magic_seen = std::min(received.size(), kFrameMagic.size());
  if (received.substr(0, magic_seen) != kFrameMagic.substr(0, magic_seen)) return {FrameStatus::Invalid, {}};
  if (received.size() < kFrameHeaderBytes) return {FrameStatus::NeedMore, {}};
  const std::uint64_t payload_bytes = get_le(received, 12, 4);
  const std::uint64_t token_bytes = get_le(received, 16, 4);
  // Each length comes from 4 bytes and is held in 64 bits, so the sum cannot wrap.
  if (token_bytes > kMaxTokenBytes || payload_bytes + token_bytes > kMaxFrameBytes - kFrameHeaderBytes) {
    return {FrameStatus::Invalid, {}};
  }
  if (received.size() < kFrameHeaderBytes + payload_bytes + token_bytes) return {FrameStatus::NeedMore, {}};
  FrameParse parse{FrameStatus::Complete, {}};
  parse.frame.tag = get_le(received, 4, 8);
  parse.frame.payload = received.substr(kFrameHeaderBytes, payload_bytes);
  parse.frame.activation_token = text::utf8_sanitize(received.substr(kFrameHeaderBytes + payload_bytes, token_bytes));
  return parse;
}

}  // namespace oru::instance_guard
