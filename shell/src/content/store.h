#pragma once
// Look-ups in the content store compiled into the program (see packed_table.h).
// Read-only; safe to call from any thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace oru::content {

// The bytes of the item under `key` (for example "/index.html"; exact, case-sensitive),
// decompressed afresh, or nothing when the key is absent or its bytes do not decompress.
std::optional<std::string> lookup(std::string_view key);

// Script sources ("'sha256-…'") that apply to every HTML page of the store.
std::span<const std::string_view> global_script_hashes();

// Further script sources for the page under `key`; empty when it has none.
std::span<const std::string_view> page_script_hashes(std::string_view key);

}  // namespace oru::content
