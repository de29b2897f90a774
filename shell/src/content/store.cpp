/*
 * Finds packed content by key and decompresses it. A look-up probes the table's hash slots for the
 * item, then runs its bytes through a fresh Brotli decoder, so calls share nothing but the
 * read-only table. The script hash functions return views into that same table without copying.
 */
#include "content/store.h"

#include <brotli/decode.h>

#include <array>
#include <memory>

#include "content/packed_table.h"

namespace oru::content {
namespace {

// The slot count must be a power of two for the mask to replace a modulo. Three items get 8 slots
// and mask 7, so a probe starting at slot 7 goes on to 0, then 1. An empty slot ends the search.
const PackedItem* find_item(const PackedTable& table, std::string_view key) {
  // Without slots, size() - 1 would wrap around and the first read would be out of bounds.
  if (table.slots.empty()) return nullptr;
  const std::size_t mask = table.slots.size() - 1;
  for (std::size_t slot = key_hash(key) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = table.slots[slot];
    if (entry == 0) return nullptr;
    const PackedItem& item = table.items[entry - 1];
    // Different keys can meet in one slot, so the key itself decides.
    if (item.key == key) return &item;
  }
}

// The decoder's own failure to start (no memory) counts as a corrupt item too: either way the
// item cannot be answered.
Result<std::string, LookupFailure> decompress(std::span<const unsigned char> compressed) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return LookupFailure::Corrupt;
  std::string out;
  std::array<std::uint8_t, 16384> buffer{};
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  for (;;) {
    std::size_t available_out = buffer.size();
    std::uint8_t* next_out = buffer.data();
    // The call advances next_in and available_in, so the next round resumes where this one
    // stopped; the output buffer starts over each time.
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the result is examined, since the final successful call can also deliver
    // bytes.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the item is not what the packer wrote.
        if (available_in != 0) return LookupFailure::Corrupt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      // All the input was offered at the start, so there is nothing more to supply.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated stream
      case BROTLI_DECODER_RESULT_ERROR:
        return LookupFailure::Corrupt;
    }
  }
}

}  // namespace

Result<std::string, LookupFailure> lookup(const PackedTable& table, std::string_view key) {
  const PackedItem* item = find_item(table, key);
  if (item == nullptr) return LookupFailure::Missing;
  return decompress(item->brotli);
}

Result<std::string, LookupFailure> lookup(std::string_view key) { return lookup(packed_table(), key); }

std::span<const std::string_view> global_script_hashes() {
  return packed_table().global_script_hashes;
}

std::span<const std::string_view> page_script_hashes(std::string_view key) {
  for (const PageScriptHashes& page : packed_table().page_script_hashes) {
    if (page.key == key) return page.sources;
  }
  return {};
}

}  // namespace oru::content
