#pragma once
// The shape of a packed content table. The build packs a content directory into a
// generated source that defines `packed_table()` with items of this shape; the store
// reads whichever table the program is linked with.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace oru::content {

struct PackedItem {
  std::string_view key;                   // "/" + path relative to the content directory
  std::span<const unsigned char> brotli;  // the file's bytes, Brotli-compressed
};

struct PageScriptHashes {
  std::string_view key;                       // content key of an HTML page
  std::span<const std::string_view> sources;  // "'sha256-…'" sources for that page alone
};

struct PackedTable {
  std::span<const PackedItem> items;
  // Open-addressing hash table over `items`: a power-of-two number of slots, each 0 (empty)
  // or an item's index + 1, probed linearly from key_hash(key).
  std::span<const std::uint32_t> slots;
  std::span<const std::string_view> global_script_hashes;
  std::span<const PageScriptHashes> page_script_hashes;
};

// Defined by the generated source of the table the program is linked with.
const PackedTable& packed_table();

// FNV-1a, 64 bits.
constexpr std::uint64_t key_hash(std::string_view key) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// At least twice as many slots as items, so a probe always reaches an empty slot.
constexpr std::size_t slot_count(std::size_t item_count) {
  std::size_t slots = 1;
  while (slots < 2 * item_count) slots *= 2;
  return slots;
}

template <std::size_t ItemCount>
constexpr std::array<std::uint32_t, slot_count(ItemCount)> build_slots(
    const std::array<PackedItem, ItemCount>& items) {
  std::array<std::uint32_t, slot_count(ItemCount)> slots{};
  const std::size_t mask = slots.size() - 1;
  for (std::size_t index = 0; index < ItemCount; ++index) {
    std::size_t slot = key_hash(items[index].key) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(index + 1);
  }
  return slots;
}

}  // namespace oru::content
