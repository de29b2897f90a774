/*
 * Decides whether a page's command may run and words the refusals. Keys starting with "plugin:"
 * need a grant that fits the sender's origin, window and web view; other keys depend only on
 * whether the page is local. shell_command_of splits a shell key into its two parts.
 */
#include "config/access.h"

namespace oru::config {

namespace {
constexpr std::string_view kShellCommandPrefix = "plugin:";

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  // An empty list matches nothing, so a grant without window labels is refused everywhere.
  for (const auto& p : patterns)
    if (label_matches(p, label)) return true;
  return false;
}
}  // namespace

bool label_matches(std::string_view pattern, std::string_view label) {
  // Glob with '*' for any run of characters; iterative, linear in practice.
  std::size_t p = 0, l = 0, star = std::string_view::npos, mark = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and matching resumes behind it. For
      // "a*c" and "abcc", the '*' first takes "b", then "bc", and the final "c" matches.
      p = star + 1;
      l = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

AccessVerdict decide_access(const Grants& grants, std::string_view key, const Sender& sender) {
  if (key.starts_with(kShellCommandPrefix)) {
    const auto it = grants.by_key.find(std::string(key));
    if (it == grants.by_key.end()) return AccessVerdict::Refused;
    const Grant& g = it->second;
    if (g.local_only && !sender.local) return AccessVerdict::Refused;
    if (!any_matches(g.window_labels, sender.window_label)) return AccessVerdict::Refused;
    // Unlike the window list, an empty web view list sets no limit.
    if (!g.webview_labels.empty() && !any_matches(g.webview_labels, sender.webview_label))
      return AccessVerdict::Refused;
    return AccessVerdict::RunShellCommand;
  }
  // The program declares no permissions for its own commands: local pages reach
  // them, remote pages would need a grant and there is none.
  return sender.local ? AccessVerdict::RunProgramCommand : AccessVerdict::Refused;
}

std::string not_allowed_text(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by ACL";
}

// "plugin:window|inner_size" gives "window" and "inner_size". Both are views into the caller's
// key, which must outlive them.
ShellCommand shell_command_of(std::string_view key) {
  if (key.starts_with(kShellCommandPrefix)) key.remove_prefix(kShellCommandPrefix.size());
  const auto bar = key.find('|');
  if (bar == std::string_view::npos) return {key, {}};
  return {key.substr(0, bar), key.substr(bar + 1)};
}

std::string not_found_text(std::string_view key) {
  return "Command " + std::string(key) + " not found";
}

std::string unsupported_text(std::string_view key) {
  return "Command " + std::string(key) + " is not supported by this shell";
}

std::string unanswered_text(std::string_view key) { return "Command " + std::string(key) + " gave no answer"; }

}  // namespace oru::config
