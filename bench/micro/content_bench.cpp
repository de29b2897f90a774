// Answers of the local origin against the floor of handing out the same bytes: a copy of the
// file as it is once decompressed.
#include <benchmark/benchmark.h>

#include <string>

#include "config/config.h"
#include "content/answer.h"
#include "content/store.h"

namespace {

oru::content::ContentPolicy program_policy() {
  const auto made = oru::config::make_builtin_context();
  oru::content::ContentPolicy policy;
  policy.window_origin = std::string(oru::navigation::kLocalOrigin);
  // If the built-in configuration cannot be made, the policy keeps its default csp and headers and
  // the benchmark still runs.
  if (made) {
    policy.csp = made->config.security.csp;
    policy.extra_headers = made->config.security.headers;
  }
  return policy;
}

struct Request {
  const char* address;
  const char* stored_key;  // the item the answer comes from
};

constexpr Request kRoot{"app://localhost/", "/index.html"};
constexpr Request kStyle{"app://localhost/splash.css", "/splash.css"};
// This address names a path other than its stored item, so the floor copies the index page instead
// of looking up the address itself.
constexpr Request kFallBack{"app://localhost/games/table/48213?seat=2", "/index.html"};

void answer(benchmark::State& state, const Request* request) {
  // The policy is made once outside the loop, so reading the configuration does not count in the
  // time of an answer.
  const oru::content::ContentPolicy policy = program_policy();
  for (auto _ : state) {
    oru::content::LocalAnswer a = oru::content::answer_local_request(request->address, policy);
    benchmark::DoNotOptimize(a.body.data());
  }
}

void copy_bytes(benchmark::State& state, const Request* request) {
  const std::string bytes = oru::content::lookup(request->stored_key).value_or(std::string());
  // A missing item becomes an empty string here. After SkipWithError the loop below runs no
  // iterations, so the report shows an error instead of the time of copying nothing.
  if (bytes.empty()) state.SkipWithError("the item is not in the content store");
  for (auto _ : state) {
    std::string copy = bytes;
    benchmark::DoNotOptimize(copy.data());
  }
}

}  // namespace

// The benchmark keeps only a pointer to the request, which works because the requests are
// namespace constants that live as long as the program.
BENCHMARK_CAPTURE(answer, root, &kRoot)->Name("content answer for root/ours");
BENCHMARK_CAPTURE(copy_bytes, root, &kRoot)->Name("content answer for root/floor");
BENCHMARK_CAPTURE(answer, style, &kStyle)->Name("content answer for splash.css/ours");
BENCHMARK_CAPTURE(copy_bytes, style, &kStyle)->Name("content answer for splash.css/floor");
BENCHMARK_CAPTURE(answer, fall_back, &kFallBack)->Name("content answer for a fall-back path/ours");
BENCHMARK_CAPTURE(copy_bytes, fall_back, &kFallBack)->Name("content answer for a fall-back path/floor");
