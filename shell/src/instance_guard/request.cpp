/*
 * Joins a directory and arguments into one payload, and splits a received payload back into them.
 * The sending side does not clean up UTF-8 it is given; decode_request does so before splitting,
 * so its fields are valid text.
 */
#include "instance_guard/request.h"

#include "text/utf8.h"

namespace oru::instance_guard {

std::string build_forward_payload(std::string_view cwd_utf8, const std::vector<std::string>& args_utf8) {
  std::string payload(cwd_utf8);
  for (const std::string& arg : args_utf8) {
    payload += '\0';
    payload += arg;
  }
  return payload;
}

std::string build_forward_payload(std::u16string_view cwd_utf16, const std::vector<std::u16string>& args_utf16) {
  std::vector<std::string> args;
  args.reserve(args_utf16.size());
  for (const std::u16string& arg : args_utf16) args.push_back(text::utf16_to_utf8(arg));
  return build_forward_payload(text::utf16_to_utf8(cwd_utf16), args);
}

std::optional<ForwardedStart> decode_request(std::uint64_t tag, std::string_view payload) {
  char separator = '\0';
  if (tag == kLegacyForwardTag) {
    separator = '|';
    // Without a 0x00, find gives npos and substr keeps the whole payload.
    payload = payload.substr(0, payload.find('\0'));
  } else if (tag != kForwardTag) {
    return std::nullopt;
  }
  // Both separators are ASCII, so they never sit inside a replaced sequence.
  const std::string text = text::utf8_sanitize(payload);
  ForwardedStart start;
  std::size_t end = text.find(separator);
  start.working_directory = text.substr(0, end);
  // Each separator opens one more argument, even an empty one: "/a", 0, "x", 0 gives the directory
  // "/a" and the arguments "x" and "". An empty payload gives an empty directory and no arguments.
  while (end != std::string::npos) {
    const std::size_t begin = end + 1;
    end = text.find(separator, begin);
    start.arguments.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
  }
  return start;
}

}  // namespace oru::instance_guard
