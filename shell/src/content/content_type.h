#pragma once
// Content types of local answers.
#include <optional>
#include <string_view>

namespace oru::content {

// The type named by a well-known file signature at the start of `bytes` (the WHATWG MIME
// Sniffing Standard's patterns: HTML, XML, PDF, PostScript, images, audio and video, fonts,
// archives), or nothing.
std::optional<std::string_view> sniff_signature(std::string_view bytes);

// The answered type of `bytes` requested under `path`: a recognised signature unless the path
// ends with ".svg", otherwise the type of the path's extension ("text/html" when unknown).
std::string_view content_type(std::string_view path, std::string_view bytes);

}  // namespace oru::content
