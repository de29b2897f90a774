// The basic URL parser of the WHATWG URL Standard, as its state machine.
//
// It runs over the UTF-8 bytes of the input rather than over code points:
// every decision looks at ASCII characters only, and every byte of a non-ASCII
// code point is percent-encoded or copied alike, so the results are the same.
#include <algorithm>

#include "text/utf8.h"
#include "url/ascii.h"
#include "url/percent_encoding.h"
#include "url/url.h"

namespace oru::url {
namespace {

// Names what the parser expects at the current byte. Parser::step has one case for each state.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// Bytes reach the states as values from 0 to 255, so -1 cannot be mistaken for one.
constexpr int kEof = -1;
// Bytes that end a plain run in the authority and host states ("\\" ends
// one only for special URLs, but stopping there too changes nothing).
constexpr std::string_view kAuthorityMarks = "@/?#\\";
constexpr std::string_view kHostMarks = ":[]/?#\\";

// Without the cast, a platform with signed char would see bytes above 0x7F as negative and trim
// them as controls.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The input after trimming C0 controls and spaces and dropping tabs and newlines.
std::string preprocess(std::string_view raw) {
  // ASCII is valid UTF-8 already.
  const bool ascii = is_ascii(raw);
  // Declared outside the conditional because the view below may point into it and is read until
  // the function returns.
  const std::string sanitized = ascii ? std::string() : text::utf8_sanitize(raw);
  const std::string_view text = ascii ? raw : std::string_view(sanitized);
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_c0_control_or_space(text[begin])) ++begin;
  while (end > begin && is_c0_control_or_space(text[end - 1])) --end;
  std::string out;
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!is_tab_or_newline(text[i])) out += text[i];
  }
  return out;
}

// Accepts both "C:" and "C|"; the normalized form below is "C:" alone.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// The letter must be a whole segment: "C:/x" and "C|" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// Only `a` is lowered, so `b` must already be in lower case.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != b[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

std::vector<std::string>& segments(Url& url) { return std::get<std::vector<std::string>>(url.path); }

// Drops the last segment, but keeps a lone drive letter in a file URL, so ".." cannot climb above
// "/C:". The path must be a segment list, as std::get throws on an opaque one.
void shorten_path(Url& url) {
  std::vector<std::string>& path = segments(url);
  if (url.scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
  if (!path.empty()) path.pop_back();
}

// Holds the state of one parse. step() handles the byte at `pointer` and run() then moves on by
// one, so a case that wants the next state to see the same byte steps back first. `buffer`
// collects the piece being read and has to be empty when a new piece starts. parse() fills the
// first three fields by position, so their order matters.
struct Parser {
  std::string input;
  // May be null and is not owned; it has to stay alive for the whole parse.
  const Url* base;
  Url url;
  State state = State::SchemeStart;
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  bool is_special = false;  // whether url.scheme is special, kept with every change of the scheme
  // Signed because it is -1 for a moment whenever the parse steps back from, or restarts at, the
  // first byte.
  std::ptrdiff_t pointer = 0;

  int c() const {
    return pointer >= 0 && static_cast<std::size_t>(pointer) < input.size()
               ? static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)])
               : kEof;
  }
  // Whether the code points after the current one start with `ch`.
  bool remaining_starts_with(char ch) const {
    const auto next = static_cast<std::size_t>(pointer + 1);
    return next < input.size() && input[next] == ch;
  }
  // The pointer must lie between 0 and the input's size; at the size the result is empty.
  std::string_view rest() const { return std::string_view(input).substr(static_cast<std::size_t>(pointer)); }
  bool special() const { return is_special; }
  void set_scheme(std::string scheme) {
    url.scheme = std::move(scheme);
    is_special = is_special_scheme(url.scheme);
  }
  // The end of an authority, host or port.
  bool at_authority_end() const {
    const int ch = c();
    return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\');
  }
  bool at_segment_separator() const { return c() == '/' || (special() && c() == '\\'); }
  bool at_segment_end() const { return c() == kEof || at_segment_separator() || c() == '?' || c() == '#'; }

  // Appends the current byte and those after it to the buffer, up to the end
  // of the input or a byte in `marks`, leaving the pointer on the last one
  // taken: the same as taking them one step each.
  void take_run(std::string_view marks) {
    const auto start = static_cast<std::size_t>(pointer);
    // Searching from start + 1 takes the current byte even if it is a mark, such as a ":" inside
    // brackets. Each call therefore makes progress.
    std::size_t end = input.find_first_of(marks, start + 1);
    if (end == std::string::npos) end = input.size();
    buffer.append(input, start, end - start);
    pointer = static_cast<std::ptrdiff_t>(end) - 1;
  }

  // At "?" or "#": starts the query or the fragment (empty) and its state, and gives true.
  bool begins_query_or_fragment(int ch) {
    // The component is set to an empty string rather than left unset, so that a bare "?" or "#"
    // survives in the href.
    if (ch == '?') {
      url.query = std::string();
      state = State::Query;
    } else if (ch == '#') {
      url.fragment = std::string();
      state = State::Fragment;
    } else {
      return false;
    }
    return true;
  }

  void copy_authority_from_base() {
    url.username = base->username;
    url.password = base->password;
    url.host = base->host;
    url.port = base->port;
  }

  // Runs one step of the state machine; a failure stops the parse.
  std::optional<ParseError> step();
  ParseResult run();
};

// Handles one byte, or one run of bytes, in the current state. It also runs at the end of the
// input, with `ch` equal to kEof, because that is where several states store what they have
// collected.
std::optional<ParseError> Parser::step() {
  const int ch = c();
  switch (state) {
    case State::SchemeStart:
      if (is_ascii_alpha(ch)) {
        buffer += ascii_lower(static_cast<char>(ch));
        state = State::Scheme;
      } else {
        state = State::NoScheme;
        // Steps back so that NoScheme sees this same byte after run() advances.
        --pointer;
      }
      break;

    case State::Scheme:
      if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
        buffer += ascii_lower(static_cast<char>(ch));
      } else if (ch == ':') {
        set_scheme(std::move(buffer));
        // A moved-from string has an unspecified value, so it is cleared before the buffer is used
        // again.
        buffer.clear();
        if (url.scheme == "file") {
          state = State::File;
        } else if (special() && base != nullptr && base->scheme == url.scheme) {
          // With the base's own special scheme, "http:a" can still be a relative reference; the
          // next state decides by looking for "//".
          state = State::SpecialRelativeOrAuthority;
        } else if (special()) {
          state = State::SpecialAuthoritySlashes;
        } else if (remaining_starts_with('/')) {
          state = State::PathOrAuthority;
          ++pointer;
        } else {
          // Storing a string switches the path to its opaque form, which has no segments;
          // "mailto:a" ends up here.
          url.path = std::string();
          state = State::OpaquePath;
        }
      } else {
        // Not a scheme after all: start over from the first code point.
        buffer.clear();
        state = State::NoScheme;
        // run() adds one, which brings the pointer to 0. "a/b" arrives here at the slash and is
        // read again as a relative reference.
        pointer = -1;
      }
      break;

    case State::NoScheme:
      // A base with an opaque path has no segments to resolve against, so only a reference that
      // starts with "#" is accepted.
      if (base == nullptr || (has_opaque_path(*base) && ch != '#')) return ParseError::MissingSchemeNonRelativeUrl;
      if (has_opaque_path(*base)) {
        set_scheme(base->scheme);
        url.path = base->path;
        url.query = base->query;
        url.fragment = std::string();
        state = State::Fragment;
      } else {
        state = base->scheme == "file" ? State::File : State::Relative;
        --pointer;
      }
      break;

    case State::SpecialRelativeOrAuthority:
      if (ch == '/' && remaining_starts_with('/')) {
        state = State::SpecialAuthorityIgnoreSlashes;
        ++pointer;
      } else {
        state = State::Relative;
        --pointer;
      }
      break;

    case State::PathOrAuthority:
      if (ch == '/') {
        state = State::Authority;
      } else {
        state = State::Path;
        --pointer;
      }
      break;

    case State::Relative:
      // The scheme has to be set first, because special() in the next test depends on it.
      set_scheme(base->scheme);
      if (ch == '/' || (special() && ch == '\\')) {
        state = State::RelativeSlash;
      } else {
        copy_authority_from_base();
        url.path = base->path;
        url.query = base->query;
        if (!begins_query_or_fragment(ch) && ch != kEof) {
          url.query.reset();
          shorten_path(url);
          state = State::Path;
          --pointer;
        }
      }
      break;

    case State::RelativeSlash:
      if (special() && (ch == '/' || ch == '\\')) {
        state = State::SpecialAuthorityIgnoreSlashes;
      } else if (ch == '/') {
        state = State::Authority;
      } else {
        // A single slash keeps the base's authority but not its path, so "/x" starts again from an
        // empty segment list.
        copy_authority_from_base();
        state = State::Path;
        --pointer;
      }
      break;

    case State::SpecialAuthoritySlashes:
      state = State::SpecialAuthorityIgnoreSlashes;
      if (ch == '/' && remaining_starts_with('/')) {
        ++pointer;
      } else {
        --pointer;
      }
      break;

    case State::SpecialAuthorityIgnoreSlashes:
      if (ch != '/' && ch != '\\') {
        state = State::Authority;
        --pointer;
      }
      break;

    case State::Authority:
      if (ch == '@') {
        // Credentials end here; what came before is user name and password.
        std::string& first = password_token_seen ? url.password : url.username;
        // A further "@" shows that the previous one belonged to the credentials, so it is put back
        // encoded: "a@b@h" gives the user name "a%40b" and the host "h".
        if (at_sign_seen) first += "%40";
        at_sign_seen = true;
        for (const char b : buffer) {
          // Only the first ":" separates name from password; later ones are encoded, so "u:p:q@h"
          // has the password "p%3Aq".
          if (b == ':' && !password_token_seen) {
            password_token_seen = true;
            continue;
          }
          append_percent_encoded(password_token_seen ? url.password : url.username, static_cast<unsigned char>(b),
                                 EncodeSet::Userinfo);
        }
        buffer.clear();
      } else if (at_authority_end()) {
        if (at_sign_seen && buffer.empty()) return ParseError::HostMissing;
        pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
        buffer.clear();
        state = State::Host;
      } else {
        take_run(kAuthorityMarks);
      }
      break;

    case State::Host:
      // Inside brackets a ":" is part of an IPv6 address and falls through to take_run.
      if (ch == ':' && !inside_brackets) {
        if (buffer.empty()) return ParseError::HostMissing;
        HostResult host = parse_host(buffer, !special());
        if (!host) return host.error();
        url.host = std::move(host).value();
        buffer.clear();
        state = State::Port;
      } else if (at_authority_end()) {
        --pointer;
        // Only special URLs fail on an empty host here, whereas an empty host before a ":" fails
        // for every scheme.
        if (special() && buffer.empty()) return ParseError::HostMissing;
        HostResult host = parse_host(buffer, !special());
        if (!host) return host.error();
        url.host = std::move(host).value();
        buffer.clear();
        state = State::PathStart;
      } else if (ch == '[' || ch == ']') {
        inside_brackets = ch == '[';
        buffer += static_cast<char>(ch);
      } else {
        take_run(kHostMarks);
      }
      break;

    case State::Port:
      if (is_ascii_digit(ch)) {
        buffer += static_cast<char>(ch);
      } else if (at_authority_end()) {
        if (!buffer.empty()) {
          std::uint32_t value = 0;
          for (const char digit : buffer) {
            value = value * 10 + static_cast<std::uint32_t>(digit - '0');
            // Testing after each digit keeps the value at 655359 or less, so a long run of digits
            // cannot overflow it. Leading zeros are harmless: "00080" is 80.
            if (value > 65535) return ParseError::PortOutOfRange;
          }
          if (default_port(url.scheme) == value) {
            url.port.reset();
          } else {
            url.port = static_cast<std::uint16_t>(value);
          }
          buffer.clear();
        }
        state = State::PathStart;
        --pointer;
      } else {
        return ParseError::PortInvalid;
      }
      break;

    case State::File:
      set_scheme("file");
      url.host = url::Host{};
      if (ch == '/' || ch == '\\') {
        state = State::FileSlash;
      } else if (base != nullptr && base->scheme == "file") {
        url.host = base->host;
        url.path = base->path;
        url.query = base->query;
        if (!begins_query_or_fragment(ch) && ch != kEof) {
          url.query.reset();
          if (!starts_with_windows_drive_letter(rest())) {
            shorten_path(url);
          } else {
            segments(url).clear();
          }
          state = State::Path;
          --pointer;
        }
      } else {
        state = State::Path;
        --pointer;
      }
      break;

    case State::FileSlash:
      if (ch == '/' || ch == '\\') {
        state = State::FileHost;
      } else {
        if (base != nullptr && base->scheme == "file") {
          url.host = base->host;
          const auto* base_path = std::get_if<std::vector<std::string>>(&base->path);
          if (!starts_with_windows_drive_letter(rest()) && base_path != nullptr && !base_path->empty() &&
              is_normalized_windows_drive_letter(base_path->front())) {
            segments(url).push_back(base_path->front());
          }
        }
        state = State::Path;
        --pointer;
      }
      break;

    case State::FileHost:
      if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
        // Steps back in all three outcomes below, since the byte that ended the host is also the
        // one the path states start from.
        --pointer;
        if (is_windows_drive_letter(buffer)) {
          // The drive letter stays in the buffer and becomes the first path segment.
          state = State::Path;
        } else if (buffer.empty()) {
          url.host = url::Host{};
          state = State::PathStart;
        } else {
          HostResult parsed = parse_host(buffer, false);
          if (!parsed) return parsed.error();
          url::Host host = std::move(parsed).value();
          if (host.kind == HostKind::Domain && host.text == "localhost") host = url::Host{};
          url.host = std::move(host);
          buffer.clear();
          state = State::PathStart;
        }
      } else {
        buffer += static_cast<char>(ch);
      }
      break;

    case State::PathStart:
      if (special()) {
        state = State::Path;
        if (ch != '/' && ch != '\\') --pointer;
      } else if (!begins_query_or_fragment(ch) && ch != kEof) {
        state = State::Path;
        if (ch != '/') --pointer;
      }
      break;

    case State::Path:
      if (at_segment_end()) {
        std::vector<std::string>& path = segments(url);
        if (is_double_dot_segment(buffer)) {
          shorten_path(url);
          // A dot segment that ends the path leaves an empty segment behind, so the result ends in
          // a slash: "/a/b/.." gives "/a/".
          if (!at_segment_separator()) path.emplace_back();
        } else if (is_single_dot_segment(buffer)) {
          if (!at_segment_separator()) path.emplace_back();
        } else {
          // Only the first segment of a file URL is a drive letter; "C|" is stored as "C:", the
          // form shorten_path recognises.
          if (url.scheme == "file" && path.empty() && is_windows_drive_letter(buffer)) buffer[1] = ':';
          path.push_back(std::move(buffer));
        }
        buffer.clear();
        // At a separator or the end of the input this changes nothing, and the state stays Path
        // for the next segment.
        begins_query_or_fragment(ch);
      } else {
        // Takes the rest of the segment at once; the next step sees its end.
        while (true) {
          // A "%" is not in the Path set, so "%2e" reaches the buffer unchanged and is still
          // recognised as a dot segment.
          append_percent_encoded(buffer, static_cast<unsigned char>(input[static_cast<std::size_t>(pointer)]),
                                 EncodeSet::Path);
          ++pointer;
          if (at_segment_end()) break;
        }
        // Leaves the pointer on the last byte taken, since run() advances past it.
        --pointer;
      }
      break;

    case State::OpaquePath:
      if (begins_query_or_fragment(ch)) {
        // The query or the fragment begins.
      } else if (ch == ' ') {
        // A space before the query or fragment is encoded so that it survives
        // serialisation and reparsing (trailing spaces are trimmed).
        std::get<std::string>(url.path) += remaining_starts_with('?') || remaining_starts_with('#') ? "%20" : " ";
      } else if (ch != kEof) {
        append_percent_encoded(std::get<std::string>(url.path), static_cast<unsigned char>(ch), EncodeSet::C0Control);
      }
      break;

    case State::Query:
      if (ch == '#') {
        url.fragment = std::string();
        state = State::Fragment;
      } else if (ch != kEof) {
        // Everything up to a "#" belongs to the query. UTF-8 needs no state
        // between code points, so the bytes are encoded one by one.
        const std::size_t end = std::min(input.find('#', static_cast<std::size_t>(pointer)), input.size());
        const EncodeSet set = special() ? EncodeSet::SpecialQuery : EncodeSet::Query;
        for (auto i = static_cast<std::size_t>(pointer); i < end; ++i) {
          append_percent_encoded(*url.query, static_cast<unsigned char>(input[i]), set);
        }
        pointer = static_cast<std::ptrdiff_t>(end) - 1;
      }
      break;

    case State::Fragment:
      // The fragment is the rest of the input.
      for (auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(pointer, 0)); i < input.size(); ++i) {
        append_percent_encoded(*url.fragment, static_cast<unsigned char>(input[i]), EncodeSet::Fragment);
      }
      // Being at the end makes run() stop right after this step.
      pointer = static_cast<std::ptrdiff_t>(input.size());
      break;
  }
  return std::nullopt;
}

// Alternates step() with an advance of one byte until a step leaves the pointer at the end. A
// state that steps back there moves off the end, so the next state still gets to see kEof. The
// test for a pointer of at least 0 keeps a restart at -1, where c() also gives kEof, from ending
// the parse.
ParseResult Parser::run() {
  for (;;) {
    if (const std::optional<ParseError> error = step()) return *error;
    if (c() == kEof && pointer >= 0) break;
    ++pointer;
  }
  // The URL is moved out, so a Parser serves for one run.
  return std::move(url);
}

}  // namespace

ParseResult parse(std::string_view input, const Url* base) {
  Parser parser{preprocess(input), base, Url{}};
  return parser.run();
}

}  // namespace oru::url
