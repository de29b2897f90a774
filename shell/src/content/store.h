#pragma once
// Look-ups in the content store compiled into the program (see packed_table.h).
// Read-only; safe to call from any thread.
#include <span>
#include <string>
#include <string_view>

#include "result/result.h"

namespace oru::content {

struct PackedTable;

enum class LookupFailure {
  Missing,  // no item has the key
  Corrupt,  // the item's bytes are not the Brotli stream the packer wrote
};

// The bytes of the item under `key` (for example "/index.html"; exact, case-sensitive),
// decompressed afresh.
Result<std::string, LookupFailure> lookup(std::string_view key);

// The same in another packed table (see oru_pack_content_table's NAMESPACE).
Result<std::string, LookupFailure> lookup(const PackedTable& table, std::string_view key);

// Script sources ("'sha256-…'") that apply to every HTML page of the store.
std::span<const std::string_view> global_script_hashes();

// Further script sources for the page under `key`; empty when it has none.
std::span<const std::string_view> page_script_hashes(std::string_view key);

}  // namespace oru::content
