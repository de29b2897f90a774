#pragma once
// A fresh private folder for one test under the system's temporary folder, removed with
// everything in it afterwards; and the few file helpers the tests of files share.
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

namespace oru::test_support {

struct TempFolder {
  // Canonical, as the program sees a folder it was given (a TMPDIR behind a symbolic link).
  std::filesystem::path path;

  TempFolder() {
    std::random_device random;
    path = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
           ("oru-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directory(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string text() const { return path.string(); }
};

inline void write_text(const std::filesystem::path& file, const std::string& text) {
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
    const std::u8string name = entry.path().filename().u8string();  // UTF-8 on Windows too
    names.emplace(name.begin(), name.end());
  }
  return names;
}

}  // namespace oru::test_support
