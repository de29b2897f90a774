// Parsing and classifying addresses with our URL library, against Qt's QUrl
// parsing (and comparing with the site) the same inputs in the same run.
// Reports nanoseconds per address and the ratio. Also shows that parse time
// grows linearly with the input's length on inputs built to provoke
// super-linear behaviour.
#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "navigation/classify.h"
#include "url/json_text.h"
#include "url/url.h"

namespace {

// Has to parse as a valid address: ours() dereferences the parsed result when it sets up, and both
// benchmarks compare their inputs with it.
constexpr std::string_view kSite = "https://ludora.example/";

// The base is set for an input to be resolved against it and stays empty for one that is parsed on
// its own.
struct Address {
  std::string input;
  std::optional<std::string> base;
};

// The name becomes part of the benchmark names, such as "ours/site", under which main later finds
// the timings.
struct Corpus {
  std::string name;
  std::vector<Address> addresses;
};

// A missing or malformed file gives an empty list, not an exception: the JSON parser is told not
// to throw, and the discarded value it returns is no array. main then leaves this corpus out.
std::vector<Address> wpt_addresses() {
  std::ifstream file(std::filesystem::path(ORU_WPT_URL_DIR) / "urltestdata.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // The JSON parser rejects an escape that is half a surrogate pair, and a single one would
  // discard the whole document, so these are replaced first.
  const nlohmann::json all = nlohmann::json::parse(oru::url::replace_lone_surrogate_escapes(text.str()), nullptr, false);
  std::vector<Address> out;
  if (!all.is_array()) return out;
  for (const nlohmann::json& entry : all) {
    // The array mixes plain strings, which serve as remarks, with the test objects.
    if (!entry.is_object()) continue;
    Address a{entry["input"].get<std::string>(), std::nullopt};
    // A base that is null counts as no base.
    if (entry.contains("base") && entry["base"].is_string()) a.base = entry["base"].get<std::string>();
    out.push_back(std::move(a));
  }
  return out;
}

// What pages of a games site link to: its own pages, its interface, relative
// links, other sites, mail, local content.
std::vector<Address> site_addresses() {
  const std::string page = "https://ludora.example/games/durak/table/48213";
  std::vector<Address> out;
  const char* games[] = {"durak", "preferans", "chess", "checkers", "backgammon", "poker", "belote", "mahjong"};
  for (int i = 0; i < 40; ++i) {
    const std::string game = games[i % std::size(games)];
    // The remainder is taken before the sum, so ids always have five digits: i = 12 gives 95028 %
    // 90000 = 5028, hence 15028.
    const std::string id = std::to_string(10000 + i * 7919 % 90000);
    out.push_back({"https://ludora.example/games/" + game + "/table/" + id, std::nullopt});
    out.push_back({"https://ludora.example/games/" + game + "?room=" + id + "&seat=" + std::to_string(i % 4) + "#chat", std::nullopt});
    out.push_back({"https://ludora.example/api/v1/tables/" + id + "/moves?since=" + std::to_string(i * 31), std::nullopt});
    out.push_back({"../" + game + "/rules", page});
    out.push_back({"?tab=players&page=" + std::to_string(i), page});
    out.push_back({"/profile/%D0%98%D0%B2%D0%B0%D0%BD-" + id, page});
  }
  // These twelve come once each, after the 240 addresses of the loop, for 252 in all.
  for (const char* other :
       {"https://www.example.com/search?q=%D0%B4%D1%83%D1%80%D0%B0%D0%BA", "https://cdn.ludora.example/assets/app.3f2a.js",
        "mailto:support@ludora.example?subject=Help", "tel:+10000000000", "app://localhost/index.html",
        "http://app.localhost/splash.css", "https://ludora.example/игры/дурак", "https://пример.рф/",
        "HTTPS://LUDORA.EXAMPLE:443/Lobby", "blob:https://ludora.example/8c1d6a4e-0b1f-4c7e-9a35-2d9b1f0e7c11",
        "javascript:void(0)", "about:blank"}) {
    out.push_back({other, std::nullopt});
  }
  return out;
}

void ours(benchmark::State& state, const Corpus* corpus) {
  const oru::url::Url site = *oru::url::parse(kSite);
  std::vector<std::optional<oru::url::Url>> bases;
  for (const Address& a : corpus->addresses) {
    oru::url::ParseResult base = oru::url::parse(a.base.value_or(""));
    // One entry is pushed per address, empty when the base is absent or does not parse, so that
    // bases[i] belongs to addresses[i]. Doing this before the timed loop keeps the parsing of
    // bases out of the result.
    bases.push_back(a.base && base ? std::optional(std::move(base).value()) : std::nullopt);
  }
  // One iteration is a pass over the whole corpus, not one address.
  for (auto _ : state) {
    for (std::size_t i = 0; i < corpus->addresses.size(); ++i) {
      const oru::url::ParseResult parsed =
          oru::url::parse(corpus->addresses[i].input, bases[i] ? &*bases[i] : nullptr);
      // An input that fails to parse still costs its parse time but is not classified.
      // DoNotOptimize keeps the compiler from dropping a result nobody reads.
      if (parsed) benchmark::DoNotOptimize(oru::navigation::classify_link(*parsed, site));
    }
  }
  // RatioReporter divides by this counter and ignores runs that lack it.
  state.counters["addresses"] = static_cast<double>(corpus->addresses.size());
}

// QUrl's own nearest equivalent: parse (resolving against the base) and
// compare scheme, host, port and the "/api/" prefix with the site.
void qurl(benchmark::State& state, const Corpus* corpus) {
  const QUrl site(QString::fromUtf8(kSite.data(), static_cast<qsizetype>(kSite.size())));
  std::vector<std::optional<QUrl>> bases;
  for (const Address& a : corpus->addresses) {
    bases.push_back(a.base ? std::optional(QUrl(QString::fromStdString(*a.base))) : std::nullopt);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < corpus->addresses.size(); ++i) {
      const std::string& input = corpus->addresses[i].input;
      // The conversion from UTF-8 is inside the timed part, because QUrl takes a QString while the
      // inputs are bytes.
      QUrl url(QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size())));
      if (bases[i]) url = bases[i]->resolved(url);
      const bool same_site = url.isValid() && url.scheme() == site.scheme() && url.host() == site.host() &&
                             url.port(443) == site.port(443) && !url.path().startsWith(QStringLiteral("/api/"));
      benchmark::DoNotOptimize(same_site);
    }
  }
  state.counters["addresses"] = static_cast<double>(corpus->addresses.size());
}

// Inputs of n bytes that a careless parser handles in quadratic time.
struct LongShape {
  const char* name;
  const char* prefix;
  // Must not be empty, or the loop that fills the input would never end.
  const char* repeated;
  const char* suffix;
};
// Each shape stretches one part of an address: path segments, credentials with many '@', host
// labels outside ASCII, leading zeros of a port or of a hexadecimal IPv4 number, and spaces in an
// opaque path.
constexpr LongShape kLongShapes[] = {
    {"dot_segments", "https://h/", "../a/", ""},
    {"credentials", "https://", "u:p@", "h/"},
    {"idn_labels", "https://", "\xC3\xA9.", ""},
    {"port_zeros", "http://h:", "0", "80/"},
    {"ipv4_hex_zeros", "http://0x", "0", "1/"},
    {"opaque_spaces", "sc:", " ", "x"},
};

void long_input(benchmark::State& state, const LongShape* shape) {
  // The input is built once, outside the timing, and may slightly exceed n: for dot_segments and n
  // = 4096, 10 bytes of prefix and 818 repeats of 5 bytes make 4100.
  std::string input = shape->prefix;
  while (input.size() < static_cast<std::size_t>(state.range(0))) input += shape->repeated;
  input += shape->suffix;
  for (auto _ : state) benchmark::DoNotOptimize(oru::url::parse(input));
  // The complexity fit uses the requested n, while the throughput below uses the real size.
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

// The console report, and nanoseconds per address of each corpus run kept for the ratio.
struct RatioReporter : benchmark::ConsoleReporter {
  std::map<std::string, double> ns_per_address;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto addresses = run.counters.find("addresses");
      // Skips aggregates and complexity fits, and the long_input runs, which have no such counter.
      if (run.run_type != Run::RT_Iteration || addresses == run.counters.end() || run.iterations == 0) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s for 1000 passes over 250
      // addresses is 2000 ns per address. A repeated run with the same name replaces the earlier
      // figure.
      ns_per_address[run.benchmark_name()] =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / addresses->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The registered benchmarks keep pointers into this vector, so it must stay unchanged until they
  // have run.
  const std::vector<Corpus> corpora = {{"wpt", wpt_addresses()}, {"site", site_addresses()}};
  for (const Corpus& corpus : corpora) {
    if (corpus.addresses.empty()) {
      std::cerr << "url_bench: no addresses for " << corpus.name << " (test data at " << ORU_WPT_URL_DIR << "?)\n";
      continue;
    }
    benchmark::RegisterBenchmark(("ours/" + corpus.name).c_str(), ours, &corpus);
    benchmark::RegisterBenchmark(("qurl/" + corpus.name).c_str(), qurl, &corpus);
  }
  // Runs each shape at 4096, 16384, 65536, 262144 and 1048576 bytes and fits the times to a
  // straight line.
  for (const LongShape& shape : kLongShapes) {
    benchmark::RegisterBenchmark((std::string("long_input/") + shape.name).c_str(), long_input, &shape)
        ->RangeMultiplier(4)
        ->Range(1 << 12, 1 << 20)
        ->Complexity(benchmark::oN);
  }

  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is a mistake on the command
  // line.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Corpus& corpus : corpora) {
    const auto a = reporter.ns_per_address.find("ours/" + corpus.name);
    const auto q = reporter.ns_per_address.find("qurl/" + corpus.name);
    // A filter on the command line, or an empty corpus, can leave one side without a timing, and
    // then there is no ratio to print.
    if (a == reporter.ns_per_address.end() || q == reporter.ns_per_address.end()) continue;
    std::printf("%-5s %zu addresses: ours %.0f ns/address, QUrl %.0f ns/address, ours/QUrl %.2f\n",
                corpus.name.c_str(), corpus.addresses.size(), a->second, q->second, a->second / q->second);
  }
  benchmark::Shutdown();
  return 0;
}
