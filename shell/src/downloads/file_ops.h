#pragma once
// The file operations that the standard library lacks.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace oru::downloads {

// file_exists when the target exists.
std::error_code rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// A new file kept open, and locked, while its owner lives: other processes can tell that it is
// held, and a process that ends (killed too) lets go of it.
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(HeldFile&& other) noexcept;
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  ~HeldFile() { release(); }

  // Creates `path`, which must not exist yet (nor be a link), and holds it.
  static std::error_code create(const std::filesystem::path& path, HeldFile& held);
  void release();
  explicit operator bool() const { return handle_ != kNone; }

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // a descriptor, or a Windows handle
};

// Removes the folder `name` inside `folder`, and the files in it, when it is a real folder (no
// link) that holds only files (no link, no folder), `mark` among them, and nobody (this process
// included) holds the mark. It is checked, listed and emptied through an open handle of it, so a
// link put in its place meanwhile is never followed. Whether it was removed.
bool remove_folder_of_released_mark(const std::filesystem::path& folder, const std::filesystem::path& name,
                                    std::string_view mark);

}  // namespace oru::downloads
