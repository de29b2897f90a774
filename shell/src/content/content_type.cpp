/*
 * Chooses the Content-Type of an item from its first bytes and, when they match no known form,
 * from the extension of its path. content_type asks sniff_signature, which tries HTML tags, the
 * main signature table, the MP4 box and then fonts and archives; the first match wins, so the
 * order of steps and rows matters. The types are views of string literals and stay valid for the
 * whole run.
 */
#include "content/content_type.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace oru::content {
namespace {

using namespace std::string_view_literals;

// Sniffing looks at the first bytes only, as the standard's resource header does.
constexpr std::size_t kResourceHeaderSize = 1445;
constexpr std::string_view kWhitespaceBytes = "\t\n\x0C\r "sv;

bool is_tag_terminating(char c) { return c == ' ' || c == '>'; }

// Changes ASCII letters only and, unlike std::toupper, doesn't depend on the locale.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "<" + name (ASCII case-insensitive) + a space or ">", after any whitespace bytes.
constexpr std::array<std::string_view, 17> kHtmlTagNames = {
    "!DOCTYPE HTML", "HTML",  "HEAD", "SCRIPT", "IFRAME", "H1", "DIV", "FONT", "TABLE", "A",
    "STYLE",         "TITLE", "B",    "BODY",   "BR",     "P",  "!--"};

bool starts_with_html_tag(std::string_view header) {
  const std::size_t start = header.find_first_not_of(kWhitespaceBytes);
  if (start == std::string_view::npos) return false;
  const std::string_view rest = header.substr(start);
  for (const std::string_view name : kHtmlTagNames) {
    // "<", the name and one closing byte need name.size() + 2 bytes: 6 for "<html>", whose ">" is
    // at index 5. The length is tested first, so both index reads stay in range. The closing byte
    // also keeps the name "B" from matching "<body>".
    if (rest.size() < name.size() + 2 || rest[0] != '<' ||
        !is_tag_terminating(rest[name.size() + 1])) {
      continue;
    }
    const std::string_view tag = rest.substr(1, name.size());
    // The table's names are in upper case, so only the input is folded.
    if (std::equal(tag.begin(), tag.end(), name.begin(),
                   [](char input, char upper) { return ascii_upper(input) == upper; })) {
      return true;
    }
  }
  return false;
}

// A row matches when each input byte, after the mask, equals the pattern byte. Where the mask is 0
// the pattern must hold 0 too, or the row could never match.
struct Signature {
  std::string_view pattern;
  std::string_view mask;  // empty: every byte counts; otherwise ANDed with the input first
  bool skip_whitespace;   // whitespace bytes before the pattern are ignored
  std::string_view type;
};

// The standard's rows, in its order. The byte-order-mark rows are left out: they name
// "text/plain", which never decides the answered type here.
constexpr Signature kSignatures[] = {
    {"<?xml"sv, {}, true, "text/xml"},
    {"%PDF-"sv, {}, false, "application/pdf"},
    {"%!PS-Adobe-"sv, {}, false, "application/postscript"},
    // images
    {"\x00\x00\x01\x00"sv, {}, false, "image/x-icon"},
    {"\x00\x00\x02\x00"sv, {}, false, "image/x-icon"},
    {"BM"sv, {}, false, "image/bmp"},
    {"GIF87a"sv, {}, false, "image/gif"},
    {"GIF89a"sv, {}, false, "image/gif"},
    {"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
     false, "image/webp"},
    {"\x89PNG\r\n\x1A\n"sv, {}, false, "image/png"},
    {"\xFF\xD8\xFF"sv, {}, false, "image/jpeg"},
    // audio and video
    {"FORM\x00\x00\x00\x00\x41IFF"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     "audio/aiff"},
    {"ID3"sv, {}, false, "audio/mpeg"},
    {"OggS\x00"sv, {}, false, "application/ogg"},
    {"MThd\x00\x00\x00\x06"sv, {}, false, "audio/midi"},
    {"RIFF\x00\x00\x00\x00\x41VI "sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     "video/avi"},
    {"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, false,
     "audio/wave"},
};

// The sv suffix keeps the NUL bytes. Made from a plain char pointer, the first view would end at
// once, and an empty pattern matches every input.
constexpr Signature kFontAndArchiveSignatures[] = {
    // Embedded OpenType: "LP" after 34 bytes of any value.
    {"\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0LP"sv,
     "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\xFF\xFF"sv, false,
     "application/vnd.ms-fontobject"},
    {"\x00\x01\x00\x00"sv, {}, false, "font/ttf"},
    {"OTTO"sv, {}, false, "font/otf"},
    {"ttcf"sv, {}, false, "font/collection"},
    {"wOFF"sv, {}, false, "font/woff"},
    {"wOF2"sv, {}, false, "font/woff2"},
    {"\x1F\x8B\x08"sv, {}, false, "application/x-gzip"},
    {"PK\x03\x04"sv, {}, false, "application/zip"},
    {"Rar!\x1A\x07\x00"sv, {}, false, "application/x-rar-compressed"},
};

// matches indexes the mask by pattern position, so a shorter mask would be read past its end.
// Checking the tables at compile time rules that out.
constexpr bool masks_fit(std::span<const Signature> signatures) {
  return std::all_of(signatures.begin(), signatures.end(), [](const Signature& s) {
    return s.mask.empty() || s.mask.size() == s.pattern.size();
  });
}
static_assert(masks_fit(kSignatures) && masks_fit(kFontAndArchiveSignatures));
// 34 ignored bytes and "LP" make 36; one zero too many or too few would look for "LP" at the wrong
// offset.
static_assert(kFontAndArchiveSignatures[0].pattern.size() == 36);

bool matches(std::string_view input, const Signature& signature) {
  std::size_t s = 0;
  if (signature.skip_whitespace) {
    while (s < input.size() && kWhitespaceBytes.find(input[s]) != std::string_view::npos) ++s;
  }
  // s never passes input.size(), so the subtraction can't wrap. It also ensures that the loop
  // below stays within the input.
  if (input.size() - s < signature.pattern.size()) return false;
  for (std::size_t p = 0; p < signature.pattern.size(); ++p, ++s) {
    const auto byte = static_cast<unsigned char>(input[s]);
    // For a RIFF type the mask is 0 over the four size bytes, so any size gives 0 there and equals
    // the pattern's 0; the name after it is compared in full.
    const auto mask = signature.mask.empty() ? 0xFF : static_cast<unsigned char>(signature.mask[p]);
    if ((byte & mask) != static_cast<unsigned char>(signature.pattern[p])) return false;
  }
  return true;
}

std::optional<std::string_view> first_match(std::string_view input,
                                            std::span<const Signature> signatures) {
  // Rows are tried in table order, so an earlier row wins where two would match.
  for (const Signature& signature : signatures) {
    if (matches(input, signature)) return signature.type;
  }
  return std::nullopt;
}

// The bytes 00 00 00 18 give 24. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the bits already read.
std::uint32_t read_big_endian_32(std::string_view bytes) {
  std::uint32_t value = 0;
  for (const char c : bytes.substr(0, 4)) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

// An "ftyp" box whose major or a compatible brand starts with "mp4".
bool matches_mp4(std::string_view header) {
  // Twelve bytes hold the box size, "ftyp" and the major brand, which are read below without
  // further length checks.
  if (header.size() < 12) return false;
  const std::uint32_t box_size = read_big_endian_32(header);
  // The whole box must lie within the sniffed header, which keeps the brand loop in range.
  if (header.size() < box_size || box_size % 4 != 0) return false;
  if (header.substr(4, 4) != "ftyp") return false;
  if (header.substr(8, 3) == "mp4") return true;
  // Bytes 12 to 15 hold the minor version, so the compatible brands start at 16: a box of 24 bytes
  // has them at 16 and 20.
  for (std::size_t offset = 16; offset < box_size; offset += 4) {
    if (header.substr(offset, 3) == "mp4") return true;
  }
  return false;
}

// Extensions are compared exactly, so "CSS" in capitals finds no row and gets the default type.
constexpr std::pair<std::string_view, std::string_view> kExtensionTypes[] = {
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"bin", "application/octet-stream"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
};

}  // namespace

// Both first_match and this function return nothing for unknown bytes, which leaves the choice to
// the extension.
std::optional<std::string_view> sniff_signature(std::string_view bytes) {
  const std::string_view header = bytes.substr(0, kResourceHeaderSize);
  if (starts_with_html_tag(header)) return "text/html";
  if (auto type = first_match(header, kSignatures)) return type;
  if (matches_mp4(header)) return "video/mp4";
  return first_match(header, kFontAndArchiveSignatures);
}

std::string_view content_type(std::string_view path, std::string_view bytes) {
  // An SVG may begin with "<?xml" and would be sniffed as "text/xml", so for this extension the
  // bytes are not consulted.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_signature(bytes)) return *sniffed;
  }
  const std::size_t dot = path.rfind('.');
  // "app.min.js" gives "js". Without a dot the whole path counts as the extension, and a dot in a
  // folder name, as in "a.b/c", gives "b/c", which matches no row.
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [known, type] : kExtensionTypes) {
    if (extension == known) return type;
  }
  // Reached when neither the bytes nor the extension are known, as for plain text requested under
  // a path without an extension.
  return "text/html";
}

}  // namespace oru::content
