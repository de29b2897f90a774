// Fuzz target for the URL parser: any bytes, with and without a base, must
// parse or fail cleanly, and a parsed URL's serialization must parse back to
// the same serialization (the standard's idempotence).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "navigation/classify.h"
#include "url/origin.h"
#include "url/url.h"

namespace {

using oru::url::ParseResult;
using oru::url::Url;

// Dereferences the result without testing it, so it is only for fixed addresses known to parse,
// never for fuzz input.
Url must_parse(std::string_view text) { return *oru::url::parse(text); }

// Aborting is what makes the fuzzer record the input as a crash. The lengths are passed to the
// format because string views need not end in NUL; an input holding a NUL byte is printed only up
// to it.
[[noreturn]] void fail(const char* what, std::string_view input, std::string_view serialized) {
  std::fprintf(stderr, "%s\n  input:      %.*s\n  serialized: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(serialized.size()), serialized.data());
  std::abort();
}

bool is_ascii(std::string_view s) {
  for (const char c : s) {
    // Plain char may be signed, in which case bytes from 0x80 up would be negative and pass the
    // comparison without the cast.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void check(std::string_view input, const Url* base) {
  static const Url site = must_parse("https://ludora.example/");
  const ParseResult result = oru::url::parse(input, base);
  if (!result) {
    // Rejecting an input is a valid outcome; the only demand is that the error has a name.
    if (oru::url::error_name(result.error()).empty()) fail("failure without an error name", input, "");
    return;
  }
  const Url& url = *result;
  const std::string serialized = oru::url::href(url);
  if (!is_ascii(serialized)) fail("serialization is not ASCII", input, serialized);
  // Parsed without the base on purpose: a serialization must stand on its own, even when the input
  // was relative.
  const ParseResult again = oru::url::parse(serialized);
  if (!again) fail("serialization does not parse", input, serialized);
  if (oru::url::href(*again) != serialized) fail("serialization parses to another URL", input, serialized);

  // The getters, origin and classification must hold up on anything parsed.
  const std::string origin = oru::url::serialize_origin(oru::url::origin(url));
  const std::string parts = oru::url::protocol(url) + oru::url::host(url) + oru::url::pathname(url) +
                            oru::url::search(url) + oru::url::hash(url) + oru::url::path_text(url) + origin;
  if (!is_ascii(parts)) fail("a component is not ASCII", input, serialized);
  const auto link_class = oru::navigation::classify_link(url, site);
  if (oru::navigation::to_string(link_class).empty()) fail("link class without a name", input, serialized);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The bases differ in kind: an https address with path, query and fragment, a file address with
  // a drive letter, a non-special scheme with a host, and one with an opaque path. They are parsed
  // once, on the first call.
  static const Url bases[] = {must_parse("https://ludora.example/a/b?c#d"), must_parse("file:///C:/dir/f?q"),
                              must_parse("sc://h/p"), must_parse("sc:opaque?q")};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input, nullptr);
  // The first byte picks the base and stays part of the input: 'a' is 97, and 97 % 4 is 1, the
  // file address. Empty input takes the first base, as there is no byte to read.
  check(input, &bases[size == 0 ? 0 : data[0] % std::size(bases)]);
  return 0;
}
