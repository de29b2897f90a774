// Writes the fuzzer's seed corpus into a folder: a few site addresses, and
// the inputs of the web-platform-tests URL data when its folder exists.
// Usage: url_fuzz_corpus DATA_DIR OUTPUT_DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "url/json_text.h"

namespace {

namespace fs = std::filesystem;

// The inputs of one data file; `host_only` files hold hosts, tried as https://HOST/x.
std::vector<std::string> inputs_of(const fs::path& file, bool host_only) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened adds nothing, so the data files may be absent one by one.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  // Malformed JSON gives a discarded value instead of an exception, which the array test below
  // turns into an empty list.
  const nlohmann::json all = nlohmann::json::parse(oru::url::replace_lone_surrogate_escapes(text.str()), nullptr, false);
  std::vector<std::string> inputs;
  if (!all.is_array()) return inputs;
  for (const nlohmann::json& entry : all) {
    // Entries without a text input, among them the plain strings used as remarks, give no seed.
    if (!entry.is_object() || !entry.contains("input") || !entry["input"].is_string()) continue;
    const std::string input = entry["input"].get<std::string>();
    inputs.push_back(host_only ? "https://" + input + "/x" : input);
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: url_fuzz_corpus DATA_DIR OUTPUT_DIR\n";
    return 2;
  }
  const fs::path data = argv[1];
  const fs::path out = argv[2];
  // These come first in the list and so become seed-0 to seed-5.
  std::vector<std::string> inputs = {"https://ludora.example/", "https://ludora.example/api/login?x=1#y",
                                     "app://localhost/index.html", "http://app.localhost:8080/",
                                     "blob:https://ludora.example/8c1d6a4e", "mailto:team@ludora.example"};
  // Only a warning: each file below then gives no inputs, and the program still writes the
  // built-in seeds and returns 0.
  if (!fs::is_directory(data)) std::cerr << "url_fuzz_corpus: no test data at " << data << "; built-in seeds only\n";
  for (const auto& [name, host_only] : {std::pair{"urltestdata.json", false}, std::pair{"toascii.json", true},
                                        std::pair{"IdnaTestV2.json", true}}) {
    const std::vector<std::string> more = inputs_of(data / name, host_only);
    inputs.insert(inputs.end(), more.begin(), more.end());
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The folder has to exist already, as ofstream creates files but no folders. Binary mode keeps
    // line ends in an input as they are, and equal inputs get a seed each.
    std::ofstream(out / ("seed-" + std::to_string(i)), std::ios::binary) << inputs[i];
  }
  std::cout << "url_fuzz_corpus: " << inputs.size() << " seeds in " << out << '\n';
  return 0;
}
