// Which page may send which command, decided over the grants compiled into the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/config.h"

namespace oru::config {
namespace {

// Checks who may send which command, from the compiled-in grants to the verdict for one sender.
// The first tests compare the grant table with a list written out by hand and check whom each
// grant serves. The next ones pass a command key and a sender to decide_access, over the built-in
// grants and over a small context made from the test's own documents. The last ones cover the
// helpers for label patterns, refusal texts and the splitting of a key into group and name.
const Grants& builtin_grants() {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // in every test and the documents are read only once.
  static const Result<ConfigContext> result = make_builtin_context();
  return result.value().grants;
}

// The commands that the nine default sets of the core groups grant, written out by group.
std::set<std::string> expected_granted_keys() {
  // Written by hand and not derived from the configuration, so a change to the default sets shows
  // up as a difference. A deliberate change has to be made here too, along with the total in the
  // test below.
  const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
      {"app",
       {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
        "supports_multiple_windows"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu",
       {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
        "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
        "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"}},
      {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
      {"resources", {"close"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
        "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"}},
      {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"window",
       {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
        "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
        "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
        "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
        "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize"}},
  };
  std::set<std::string> keys;
  // Joins group and command into the key form that the grants use: "app" and "version" become
  // "plugin:app|version".
  for (const auto& [group, commands] : groups)
    for (const auto& command : commands) keys.insert("plugin:" + group + "|" + command);
  return keys;
}

// Comparing whole sets catches both a missing command and one granted by accident.
TEST(BuiltinGrants, AreExactlyTheNinetyTwoCommandsOfTheCoreDefaultSets) {
  const Grants& grants = builtin_grants();
  std::set<std::string> granted;
  for (const auto& [key, grant] : grants.by_key) {
    // The map key and the key stored in the grant are two copies of one fact and have to agree.
    EXPECT_EQ(grant.command_key, key);
    granted.insert(key);
  }
  const std::set<std::string> expected = expected_granted_keys();
  // Checks the list above before it is used: 8 + 4 + 5 + 22 + 8 + 1 + 12 + 4 + 28 = 92. A name
  // written twice in one group would collapse in the set and make the total too small.
  ASSERT_EQ(expected.size(), 92u);
  EXPECT_EQ(granted, expected);
}

// An empty list of web view labels sets no limit on the web view: the table below gets
// RunShellCommand for a web view "main" that no grant names.
TEST(BuiltinGrants, EveryGrantIsForLocalPagesOfTheMainWindowOnly) {
  for (const auto& [key, grant] : builtin_grants().by_key) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(grant.local_only);
    EXPECT_EQ(grant.window_labels, std::vector<std::string>{"main"});
    EXPECT_TRUE(grant.webview_labels.empty());
  }
}

// Being known and being granted are separate: core:window:allow-set-title is in this list, yet the
// table below expects plugin:window|set_title to be refused.
TEST(BuiltinGrants, CatalogueKnowsTheOpenerAndWindowStateSetsWithoutGrantingThem) {
  const auto& known = builtin_grants().known_permissions;
  for (const char* name : {"core:default", "opener:default", "window-state:default", "opener:allow-open-url",
                           "window-state:allow-save-window-state", "core:window:allow-set-title"})
    EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
}

// Used instead of a bool so that the rows of the table can be read without looking up what true
// means.
enum class Sent { Local, Remote };

struct AccessCase {
  const char* key;
  Sent sender;
  const char* window_label;
  AccessVerdict expected;
};

// Names the failing row, since all rows share one expectation and would otherwise look alike in
// the output.
std::string describe(const AccessCase& c) {
  return std::string(c.key) + (c.sender == Sent::Local ? " from a local page" : " from a remote page") +
         " in window " + c.window_label;
}

// The "plugin:" prefix picks the rule. A key without it goes to the program's handler for any
// local page, even when the name is unknown, as with "nope". A key with it needs a grant that
// matches the key exactly, the window label and a local sender; otherwise it is refused. Labels
// and keys are compared with case and trailing spaces counting.
TEST(DecideAccess, OverTheBuiltinGrants) {
  using enum AccessVerdict;
  const AccessCase cases[] = {
      // The program's own commands: local pages of any window, never remote ones.
      {"site_url", Sent::Local, "main", RunProgramCommand},
      {"check_site", Sent::Local, "main", RunProgramCommand},
      {"return_url", Sent::Local, "main", RunProgramCommand},
      {"site_url", Sent::Local, "other", RunProgramCommand},
      {"check_site", Sent::Local, "other", RunProgramCommand},
      {"site_url", Sent::Remote, "main", Refused},
      {"check_site", Sent::Remote, "main", Refused},
      {"return_url", Sent::Remote, "main", Refused},
      {"site_url", Sent::Remote, "other", Refused},
      // Granted shell commands: local pages of the main window only.
      {"plugin:window|inner_size", Sent::Local, "main", RunShellCommand},
      {"plugin:app|name", Sent::Local, "main", RunShellCommand},
      {"plugin:window|internal_toggle_maximize", Sent::Local, "main", RunShellCommand},
      {"plugin:tray|set_title", Sent::Local, "main", RunShellCommand},
      {"plugin:window|inner_size", Sent::Local, "other", Refused},
      {"plugin:app|name", Sent::Local, "other", Refused},
      {"plugin:window|inner_size", Sent::Remote, "main", Refused},
      {"plugin:app|name", Sent::Remote, "main", Refused},
      {"plugin:app|name", Sent::Remote, "other", Refused},
      // Known commands that nothing grants.
      {"plugin:window|set_title", Sent::Local, "main", Refused},
      {"plugin:opener|open_url", Sent::Local, "main", Refused},
      {"plugin:window-state|save_window_state", Sent::Local, "main", Refused},
      {"plugin:window|set_title", Sent::Remote, "main", Refused},
      {"plugin:opener|open_url", Sent::Remote, "main", Refused},
      {"plugin:window-state|save_window_state", Sent::Local, "other", Refused},
      // Unknown names: a local page's reaches the program's handler (which answers
      // "not found"); a remote page's is refused.
      {"nope", Sent::Local, "main", RunProgramCommand},
      {"nope", Sent::Local, "other", RunProgramCommand},
      {"nope", Sent::Remote, "main", Refused},
      {"plugin:nope|nope", Sent::Local, "main", Refused},
      {"plugin:", Sent::Local, "main", Refused},
      // Near misses of a granted key are not that key.
      {"plugin:window|inner_size ", Sent::Local, "main", Refused},
      {"plugin:Window|inner_size", Sent::Local, "main", Refused},
      {"plugin:window|inner_size", Sent::Local, "Main", Refused},
      {"plugin:window|inner_size", Sent::Local, "", Refused},
      {"plugin:window|inner_size", Sent::Local, "main2", Refused},
  };
  for (const AccessCase& c : cases) {
    // The fields are local, window label and web view label. The table gives both labels the same
    // text; the next test sets them apart.
    const Sender sender{c.sender == Sent::Local, c.window_label, c.window_label};
    EXPECT_EQ(decide_access(builtin_grants(), c.key, sender), c.expected) << describe(c);
  }
}

// A grant that lists web views and uses a wildcard window pattern, built from documents of the test's own.
TEST(DecideAccess, WebViewLabelsAndWildcardsOfAGrantMustAllMatch) {
  // The three documents are configuration, capability and catalogue. The capability names the set
  // "s", which holds the permission "p", which allows the command "title" of the group "window";
  // that chain yields the key plugin:window|title.
  const Result<ConfigContext> result = make_context(
      R"({"productName":"P","version":"1.0.0","identifier":"x.y","app":{"windows":[]},
          "build":{"contentDir":"c"},"package":{"packageName":"p","description":"d"}})",
      R"({"local":false,"windows":["game-*"],"webviews":["board"],"permissions":["s"]})",
      R"({"sets":{"s":["p"]},"permissions":{"p":["window",["title"]]}})");
  // Fatal, with the error shown, because the grants are read from the result right after.
  ASSERT_TRUE(result) << result.error();
  const Grants& grants = result->grants;
  const std::string key = "plugin:window|title";
  // With "local" false the grant serves a remote page, and the next line shows that it serves a
  // local one as well.
  EXPECT_EQ(decide_access(grants, key, {false, "game-1", "board"}), AccessVerdict::RunShellCommand);
  // The star may stand for nothing, so "game-" matches "game-*", while "game" below lacks the
  // hyphen and does not.
  EXPECT_EQ(decide_access(grants, key, {true, "game-", "board"}), AccessVerdict::RunShellCommand);
  // The window matches and the web view does not: one matching label is not enough.
  EXPECT_EQ(decide_access(grants, key, {false, "game-1", "chat"}), AccessVerdict::Refused);
  EXPECT_EQ(decide_access(grants, key, {false, "game", "board"}), AccessVerdict::Refused);
  EXPECT_EQ(decide_access(grants, key, {false, "main", "board"}), AccessVerdict::Refused);
}

// A pattern has to cover the whole label, so "m*n" takes "main" but not "mainx". A star stands for
// any run of characters, none included, and two in a row act as one. "*a*a*" needs two separate
// letters a, which "banana" has and "bnn" has not.
TEST(LabelMatches, ExactLabelsAndWildcards) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},  {"main", "mai", false},   {"main", "mainx", false}, {"main", "", false},
      {"*", "", true},         {"*", "anything", true},  {"m*n", "main", true},    {"m*n", "mainx", false},
      {"*a*a*", "banana", true}, {"*a*a*", "bnn", false}, {"a**b", "ab", true},    {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " ~ " << c.label;
}

// The texts are compared whole, so any change of wording fails here. The key is inserted as it is,
// even when empty, which leaves two spaces in "Command  not found".
TEST(RefusalTexts, NameTheCommandKey) {
  EXPECT_EQ(not_allowed_text("site_url"), "Command site_url not allowed by ACL");
  EXPECT_EQ(not_allowed_text("plugin:window|set_title"), "Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(not_found_text("nope"), "Command nope not found");
  EXPECT_EQ(not_found_text(""), "Command  not found");
  EXPECT_EQ(unsupported_text("plugin:window|center"), "Command plugin:window|center is not supported by this shell");
  EXPECT_EQ(unanswered_text("check_site"), "Command check_site gave no answer");
}

// The group is what stands between the prefix and the first bar, and the name is all that follows,
// further bars included. A missing part comes back empty and not as an error, so a caller has to
// expect an empty group or name.
TEST(ShellCommand, SplitsGroupAndName) {
  struct SplitCase {
    std::string_view key;
    ShellCommand command;
  };
  const SplitCase cases[] = {
      {"plugin:window|inner_size", {"window", "inner_size"}},
      {"plugin:app|version", {"app", "version"}},
      {"plugin:app", {"app", ""}},             // no name: no query answers it
      {"plugin:window|", {"window", ""}},
      {"plugin:|title", {"", "title"}},
      {"plugin:event|listen|x", {"event", "listen|x"}},  // only the first bar splits
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    const ShellCommand got = shell_command_of(c.key);
    EXPECT_EQ(got.group, c.command.group);
    EXPECT_EQ(got.name, c.command.name);
  }
}

}  // namespace
}  // namespace oru::config
