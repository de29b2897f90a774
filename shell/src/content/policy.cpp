/*
 * Builds the policy text for an HTML page and writes a policy into the page's markup.
 * compose_policy parses the configured text into an ordered list of directives, extends
 * "script-src" and joins the list again. insert_policy_meta takes a finished policy, escapes it
 * and inserts it at an offset found by a light scan for tags, not by a full HTML parse. The two
 * share no state; the result of the first can serve as the input of the second.
 */
#include "content/policy.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace oru::content {
namespace {

constexpr std::string_view kAsciiWhitespace = "\t\n\x0C\r ";

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

std::string_view trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(kAsciiWhitespace);
  // Text of whitespace alone must leave here, because substr throws when its start is npos.
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kAsciiWhitespace) - start + 1);
}

std::vector<std::string> split_at_spaces(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // Runs of spaces produce empty words, which are dropped.
    if (!word.empty()) words.emplace_back(word);
    // Leaves before the next line, where npos + 1 would wrap to 0, remove nothing and loop
    // forever.
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return words;
}

// A directive named twice keeps its first occurrence, the one browsers enforce.
std::vector<Directive> parse_policy(std::string_view text) {
  std::vector<Directive> directives;
  while (!text.empty()) {
    const std::size_t semicolon = text.find(';');
    std::vector<std::string> words = split_at_spaces(trim(text.substr(0, semicolon)));
    // An empty part, as after a trailing ";" or in "a; ; b", has no words and adds no directive,
    // so words.front() is reached only when a name exists.
    if (!words.empty()) {
      const bool known = std::any_of(directives.begin(), directives.end(),
                                     [&](const Directive& d) { return d.name == words.front(); });
      if (!known) {
        directives.push_back({words.front(), {words.begin() + 1, words.end()}});
      }
    }
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
  }
  return directives;
}

void add_sources(std::vector<Directive>& directives, std::string_view name,
                 std::span<const std::string_view> first,
                 std::span<const std::string_view> second) {
  // With no hashes the policy must stay as configured: a created "script-src" would take over from
  // "default-src" for scripts and change what the page may load.
  if (first.empty() && second.empty()) return;
  auto directive = std::find_if(directives.begin(), directives.end(),
                                [&](const Directive& d) { return d.name == name; });
  if (directive == directives.end()) {
    directives.push_back({std::string(name), {}});
    // push_back may have moved the elements, so the iterator is taken again.
    directive = directives.end() - 1;
  }
  auto& sources = directive->sources;
  // A list of hashes alone would block the page's ordinary script files from its own origin, hence
  // "'self'"; one already configured is not repeated.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) {
    sources.emplace_back("'self'");
  }
  sources.insert(sources.end(), first.begin(), first.end());
  sources.insert(sources.end(), second.begin(), second.end());
}

std::string serialize_policy(const std::vector<Directive>& directives) {
  std::string out;
  for (const Directive& directive : directives) {
    // Names are never empty after parsing, so `out` is empty only before the first directive. A
    // directive without sources is written as its bare name.
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const std::string& source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

std::string escape_attribute(std::string_view value) {
  std::string out;
  // Works on the input character by character, so the "&" of a replacement is not escaped again.
  // Single quotes pass unchanged, because the attribute is written in double quotes.
  for (const char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `prefix` must be given in lower case, as only `text` is folded.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Index just after the ">" that closes the tag opening at `start`, skipping quoted values.
std::size_t end_of_tag(std::string_view html, std::size_t start) {
  // Holds the quote character that is open, or 0 outside quotes: in `<head title="a>b">` the first
  // ">" is passed over and the last one ends the tag.
  char quote = 0;
  for (std::size_t i = start; i < html.size(); ++i) {
    if (quote != 0) {
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

std::size_t head_content_start(std::string_view html) {
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const std::string_view rest = html.substr(at);
    // The character after "<head" must end the tag name, otherwise "<header>" would match. The
    // size check comes first so that rest[5] exists.
    if (starts_with_ignoring_case(rest, "<head") && rest.size() > 5 &&
        std::string_view("\t\n\x0C\r />").find(rest[5]) != std::string_view::npos) {
      return end_of_tag(html, at);
    }
  }
  return std::string_view::npos;
}

// A <meta> before the doctype would put the document into quirks mode.
std::size_t after_leading_doctype(std::string_view html) {
  const std::size_t start = html.find_first_not_of(kAsciiWhitespace);
  if (start == std::string_view::npos ||
      !starts_with_ignoring_case(html.substr(start), "<!doctype")) {
    return 0;
  }
  const std::size_t end = html.find('>', start);
  // For "<!doctype html><p>" this is 15, just before "<p>". Without a closing ">" the meta goes to
  // the very front.
  return end == std::string_view::npos ? 0 : end + 1;
}

}  // namespace

std::string compose_policy(std::string_view configured_policy,
                           std::span<const std::string_view> global_script_hashes,
                           std::span<const std::string_view> page_script_hashes) {
  std::vector<Directive> directives = parse_policy(configured_policy);
  add_sources(directives, "script-src", global_script_hashes, page_script_hashes);
  // "style-src" would get style hashes the same way; the store has none.
  return serialize_policy(directives);
}

std::string insert_policy_meta(std::string html, std::string_view policy) {
  std::size_t at = head_content_start(html);
  // Also covers a head tag that is never closed. The fallback returns 0 at worst, so insert never
  // receives npos, on which it would throw.
  if (at == std::string_view::npos) at = after_leading_doctype(html);
  // A policy in a meta element does not govern what precedes it, hence the earliest position in
  // the head.
  html.insert(at, "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                      escape_attribute(policy) + "\">");
  return html;
}

}  // namespace oru::content
