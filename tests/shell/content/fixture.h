/*
 * Gives tests the fixture directory, the raw bytes of its files and the script source expected for
 * splash.js. The directory and the digest come in as macros, so the build must define both for
 * every target that includes this header.
 */
#pragma once
// Reading the fixture content directory and the values expected from packing it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace oru::content::testing {

inline std::filesystem::path fixture_dir() { return ORU_FIXTURE_DIR; }

inline std::string fixture_bytes(const std::filesystem::path& relative) {
  // Binary mode keeps line endings as stored, which matters on Windows. A file that cannot be
  // opened reads as an empty string.
  std::ifstream in(fixture_dir() / relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "'sha256-…'" of the fixture's splash.js, from the digest CMake computed at configure time.
inline std::string expected_splash_script_source() {
  const std::string_view hex = ORU_FIXTURE_SPLASH_JS_SHA256;
  std::string digest;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    digest += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  std::uint32_t pending = 0;
  int pending_bits = 0;
  for (const char c : digest) {
    pending = pending << 8 | static_cast<unsigned char>(c);
    pending_bits += 8;
    // Takes six bits at a time from the top of pending; bits already used are not cleared, the
    // mask hides them.
    while (pending_bits >= 6) {
      pending_bits -= 6;
      encoded += kDigits[(pending >> pending_bits) & 0x3f];
    }
  }
  // A 32-byte digest has 256 bits: 42 digits leave 4 bits, which are shifted left by 2 for the
  // 43rd, and one "=" then makes 44.
  if (pending_bits > 0) encoded += kDigits[(pending << (6 - pending_bits)) & 0x3f];
  while (encoded.size() % 4 != 0) encoded += '=';
  return "'sha256-" + encoded + "'";
}

}  // namespace oru::content::testing
