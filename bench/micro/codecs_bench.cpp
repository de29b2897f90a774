// The window-state file codec against the JSON library alone on the same document, and the
// single-instance request codec against plain joining and splitting of the same bytes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "instance_guard/request.h"
#include "window_state/record.h"

namespace {

namespace ws = oru::window_state;
namespace ig = oru::instance_guard;

// What the program saves: its one window, moved and resized once.
ws::RecordMap saved_state() {
  ws::WindowRecord main;
  main.width = 1280;
  main.height = 800;
  main.x = 312;
  main.y = 126;
  main.prev_x = 320;
  main.prev_y = 140;
  return {{"main", main}};
}

// Holds the same ten fields for each record under its label, so the floor pays only for the
// library's own nodes and text.
nlohmann::json as_json(const ws::RecordMap& records) {
  // Starting from an explicit object makes an empty map print as {}; a default-constructed json
  // value would print as null.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [label, r] : records) {
    doc[label] = {{"width", r.width},         {"height", r.height},       {"x", r.x},
                  {"y", r.y},                 {"prev_x", r.prev_x},       {"prev_y", r.prev_y},
                  {"maximized", r.maximized}, {"visible", r.visible},     {"decorated", r.decorated},
                  {"fullscreen", r.fullscreen}};
  }
  return doc;
}

void encode_state(benchmark::State& state) {
  const ws::RecordMap records = saved_state();
  // DoNotOptimize keeps each result in use, so the compiler cannot drop the encoding as dead work.
  for (auto _ : state) benchmark::DoNotOptimize(ws::encode_records(records));
}

void encode_state_json_only(benchmark::State& state) {
  const ws::RecordMap records = saved_state();
  // The tree is rebuilt in every iteration, so the floor includes making the nodes as well as
  // printing them with an indent of 2.
  for (auto _ : state) benchmark::DoNotOptimize(as_json(records).dump(2));
}

void decode_state(benchmark::State& state) {
  const std::string text = ws::encode_records(saved_state());
  for (auto _ : state) benchmark::DoNotOptimize(ws::decode_records(text));
}

void decode_state_json_only(benchmark::State& state) {
  // The text comes from our encoder and is made before the loop, so both decoders read the same
  // bytes and only the parse is timed.
  const std::string text = ws::encode_records(saved_state());
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

// A later start from a file manager: a working directory and a file argument, some of it Cyrillic.
const std::string kCwd = "/home/ирина/Документы/партии";
const std::vector<std::string> kArgs = {"/usr/bin/ludora", "--", "/home/ирина/Документы/партии/дурак 2024-05-17.pgn"};

void build_request(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ig::build_forward_payload(kCwd, kArgs));
}

void join_bytes(benchmark::State& state) {
  for (auto _ : state) {
    // The string begins as a copy of the folder and grows as it is appended to, so reallocations
    // count in the floor.
    std::string payload = kCwd;
    for (const std::string& arg : kArgs) {
      // A NUL goes before each argument and none at the end: the folder and three arguments make
      // four fields with three NULs between them.
      payload += '\0';
      payload += arg;
    }
    benchmark::DoNotOptimize(payload.data());
  }
}

void decode_request(benchmark::State& state) {
  const std::string payload = ig::build_forward_payload(kCwd, kArgs);
  // The payload is built once ahead of the loop; only its decoding is timed.
  for (auto _ : state) benchmark::DoNotOptimize(ig::decode_request(ig::kForwardTag, payload));
}

void split_bytes(benchmark::State& state) {
  const std::string payload = ig::build_forward_payload(kCwd, kArgs);
  for (auto _ : state) {
    std::vector<std::string> fields;
    std::string_view rest = payload;
    for (;;) {
      // The last field has no NUL after it, so find gives npos and substr takes the whole rest; it
      // must be stored before the break. "a\0b" gives cut 1 and "a", then npos and "b". A payload
      // ending in NUL would give one more, empty field.
      const std::size_t cut = rest.find('\0');
      fields.emplace_back(rest.substr(0, cut));
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
    benchmark::DoNotOptimize(fields.data());
  }
}

}  // namespace

// The two halves of a pair share the text before the slash; "ours" and "floor" tell them apart in
// the report.
BENCHMARK(encode_state)->Name("window-state encode/ours");
BENCHMARK(encode_state_json_only)->Name("window-state encode/floor");
BENCHMARK(decode_state)->Name("window-state decode/ours");
BENCHMARK(decode_state_json_only)->Name("window-state decode/floor");
BENCHMARK(build_request)->Name("instance request build/ours");
BENCHMARK(join_bytes)->Name("instance request build/floor");
BENCHMARK(decode_request)->Name("instance request decode/ours");
BENCHMARK(split_bytes)->Name("instance request decode/floor");
