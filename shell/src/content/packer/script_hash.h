#pragma once
// Content-security-policy hash sources for the build-time packer.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace oru::content::packer {

// SHA-256 (FIPS 180-4) of `bytes`.
std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// Standard Base64 (RFC 4648, section 4) with padding.
std::string base64(std::string_view bytes);

// "'sha256-" + base64(sha256(script)) + "'", a source for script-src.
std::string script_hash_source(std::string_view script);

}  // namespace oru::content::packer
