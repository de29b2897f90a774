/*
 * Ties a private directory to a scope and gives tests helpers to write, read and list its
 * contents, so they can compare what is on disk before and after an operation.
 */
#pragma once
// A fresh folder per test under the system's temporary folder, removed afterwards.
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace oru::window_state::testing {

struct TempFolder {
  std::filesystem::path path;

  TempFolder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("oru-window-state-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directory(path);
  }
  ~TempFolder() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
};

inline void write_text(const std::filesystem::path& file, const std::string& text) {
  // The unnamed stream closes at the end of this statement, so the text is written out before
  // returning.
  std::ofstream(file, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace oru::window_state::testing
