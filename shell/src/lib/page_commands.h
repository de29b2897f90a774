#pragma once
// The program's own page commands: site_url, check_site and return_url.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/early_check.h"
#include "window_shell/shell.h"

namespace oru::commands {

// Where the offline page leads once the site answers again: the main window's navigation
// handler keeps here the Site address whose load failed last (UI thread only).
struct ReturnAddress {
  std::optional<std::string> address;
};

// What the page commands share with the rest of the program: the return address the main
// window keeps, and the early check that the extension below starts.
struct ProgramCommandState {
  std::shared_ptr<const ReturnAddress> return_address;
  std::shared_ptr<EarlyCheck> early_check;
};

// The handler that answers site_url and return_url at once and check_site from the blocking
// pool (the first check_site from the early check, when its answer is good enough), for the
// site `site`; any other name is not ours (false). return_url is the kept return address, else
// the site address. Every command answers exactly once.
shell::CommandHandler page_command_handler(url::Url site, ProgramCommandState state);

// What the splash page's document gets as data when the main window is made: a fresh
// "reachable" of the early check `early` as the answer of its first check_site, with the site
// address as that of site_url, while that answer stays fresh; nothing otherwise.
shell::LocalDocumentAnswers early_document_answers(url::Url site, std::shared_ptr<EarlyCheck> early);

// Starts the early reachability check of `site` while the application is built, in `early`. It
// comes right after the single-instance guard, so that a later start, which ends in the guard,
// checks nothing.
shell::Extension early_check_extension(url::Url site, std::shared_ptr<EarlyCheck> early);

// Answers with what `job` gives, or with the text of what it throws.
void answer_with(const shell::Responder& respond, const std::function<shell::CommandReply()>& job);

}  // namespace oru::commands
