#pragma once
// The request that a later start sends to the first instance: the later
// process's working directory and command line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::instance_guard {

// Tag of every request this program sends: fields separated by 0x00.
inline constexpr std::uint64_t kForwardTag = 1543;
// Older form, accepted on receipt only: fields separated by '|', ending at the first 0x00.
inline constexpr std::uint64_t kLegacyForwardTag = 1542;

struct ForwardedStart {
  std::string working_directory;    // valid UTF-8, may be empty
  std::vector<std::string> arguments;  // valid UTF-8, program path first
  bool operator==(const ForwardedStart&) const = default;
};

// Payload of kForwardTag: the directory, then one 0x00 before each argument; no terminator.
std::string build_forward_payload(std::string_view cwd_utf8, const std::vector<std::string>& args_utf8);
// The same from text the system gives as UTF-16 (unpaired surrogates become U+FFFD).
std::string build_forward_payload(std::u16string_view cwd_utf16, const std::vector<std::u16string>& args_utf16);

// Decodes a received request. Invalid UTF-8 becomes U+FFFD, empty fields are
// kept, the first field is the directory. Unknown tags give nullopt (the
// receiver answers them and does nothing else).
std::optional<ForwardedStart> decode_request(std::uint64_t tag, std::string_view payload);

}  // namespace oru::instance_guard
