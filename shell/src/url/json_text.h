#pragma once
// JSON text from sources that write JavaScript strings, such as the
// web-platform-tests data: those may hold lone UTF-16 surrogates ("\ud800"),
// which JSON readers reject and URL parsing reads as U+FFFD.
#include <string>
#include <string_view>

namespace oru::url {

// Replaces every \u escape of a lone surrogate in `json` with \ufffd; paired
// surrogates and everything else are kept.
std::string replace_lone_surrogate_escapes(std::string_view json);

}  // namespace oru::url
