#pragma once
// Which commands a page may send to the shell.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace oru::config {

struct Grant {
  std::string command_key;                  // "plugin:window|inner_size"
  bool local_only = true;                   // execution context: local pages only
  std::vector<std::string> window_labels;   // label patterns; exact unless they hold '*'
  std::vector<std::string> webview_labels;  // empty: any web view of a matching window
};

struct Grants {
  std::unordered_map<std::string, Grant> by_key;
  std::vector<std::string> known_permissions;  // every permission of the catalogue, granted or not
};

enum class AccessVerdict {
  RunShellCommand,    // a granted command of a shell group
  RunProgramCommand,  // one of the program's own commands, from a local page
  Refused,            // "Command <key> not allowed by ACL"
};

struct Sender {
  bool local = false;  // the sending page's origin is the local content origin
  std::string_view window_label;
  std::string_view webview_label;
};

AccessVerdict decide_access(const Grants& grants, std::string_view command_key, const Sender& sender);

// A command of a shell group, "plugin:<group>|<name>", as its two parts; the name is empty
// where there is no '|'. For keys that decide_access lets run as shell commands.
struct ShellCommand {
  std::string_view group;
  std::string_view name;
  friend bool operator==(const ShellCommand&, const ShellCommand&) = default;
};
ShellCommand shell_command_of(std::string_view command_key);

// The refusals a page gets: not granted, nobody's command, a shell command this shell does not
// answer, a command whose handler dropped it unanswered.
std::string not_allowed_text(std::string_view command_key);
std::string not_found_text(std::string_view command_key);
std::string unsupported_text(std::string_view command_key);
std::string unanswered_text(std::string_view command_key);

bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace oru::config
