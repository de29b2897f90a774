/*
 * Answers the page's commands about the site and runs the reachability check behind check_site. A
 * check is a function that takes an answer callback and does its blocking work on the pool; the
 * extension's set-up and the command both build theirs with site_check. One EarlyCheck is shared
 * by the extension that starts it, the document data that may offer its result, and the command
 * handler that may hand it a call.
 */
#include "lib/page_commands.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "commands/early_check.h"
#include "commands/reachability.h"

namespace oru::commands {

namespace {

bool check_site(const url::Url& site) {
  // The pool job answers only after this function returns, so an exception that escaped here would
  // leave the page without an answer.
  try {
    return site_reachable(site);
  } catch (...) {
    return false;  // a check that cannot complete counts as unreachable
  }
}

// One check of the site: the blocking resolution and connections, on the blocking pool.
EarlyCheck::Check site_check(const shell::AppHandle& app, const std::shared_ptr<const url::Url>& site) {
  return [app, site](EarlyCheck::Answer answer) {
    shell::spawn_blocking(app, [site, answer = std::move(answer)] { answer(check_site(*site)); });
  };
}

bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request,
                         const shell::Responder& respond, const std::shared_ptr<const url::Url>& site,
                         const ProgramCommandState& state) {
  if (request.name == "site_url") {
    // Capturing by reference works because answer_with runs the job before it returns.
    answer_with(respond, [&site] { return shell::CommandReply{true, nlohmann::json(url::href(*site)).dump()}; });
    return true;
  }
  if (request.name == "return_url") {
    // Only the navigation decision writes it, and only with Site addresses.
    answer_with(respond, [&site, &state] {
      const std::optional<std::string>& address = state.return_address->address;
      return shell::CommandReply{true, nlohmann::json(address ? *address : url::href(*site)).dump()};
    });
    return true;
  }
  if (request.name == "check_site") {
    // Replies are JSON text: a bare true or false here, a quoted string for the two address
    // commands.
    const EarlyCheck::Answer answer = [respond](bool reachable) { respond({true, reachable ? "true" : "false"}); };
    const EarlyCheck::Check check = site_check(app, site);
    // When take_call accepts the call, the answer is left to the early check; when it declines, a
    // new check runs. Starting one in both cases could answer the page twice.
    if (!state.early_check->take_call(check, answer)) check(answer);
    return true;
  }
  return false;
}

}  // namespace

void answer_with(const shell::Responder& respond, const std::function<shell::CommandReply()>& job) {
  try {
    respond(job());
  } catch (...) {
    respond({false, thrown_text()});
  }
}

shell::CommandHandler page_command_handler(url::Url site, ProgramCommandState state) {
  // Shared with the jobs that check the site, which may outlive the handler.
  auto shared_site = std::make_shared<const url::Url>(std::move(site));
  return [shared_site, state](const shell::AppHandle& app, const shell::CommandRequest& request,
                              shell::Responder respond) {
    return handle_page_command(app, request, respond, shared_site, state);
  };
}

shell::LocalDocumentAnswers early_document_answers(url::Url site, std::shared_ptr<EarlyCheck> early) {
  const std::string address = url::href(site);
  return [address, early](const shell::AppHandle&) -> std::string {
    const auto lifetime = early->offer_to_document();
    // An empty object keeps the result valid JSON when there is nothing to offer.
    if (!lifetime) return "{}";
    // The page's clock is the wall clock.
    const auto valid_until = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch() + *lifetime)
                                 .count();
    // Both answers expire together: with the clock at 1000000 ms and a lifetime of 2 s, each gets
    // validUntil 1002000. The check's value is a constant true, so offer_to_document must give a
    // lifetime only for a site found reachable.
    return nlohmann::json{{"site_url", {{"value", address}, {"validUntil", valid_until}}},
                          {"check_site", {{"value", true}, {"validUntil", valid_until}}}}
        .dump();
  };
}

shell::Extension early_check_extension(url::Url site, std::shared_ptr<EarlyCheck> early) {
  auto shared_site = std::make_shared<const url::Url>(std::move(site));
  shell::Extension extension;
  extension.name = "early-site-check";
  extension.setup = [shared_site, early](const shell::AppHandle& app, const config::AppConfig&) -> shell::Status {
    early->start(site_check(app, shared_site));
    // Set-up succeeds whatever the check finds: an unreachable site does not stop the program.
    return shell::success();
  };
  return extension;
}

}  // namespace oru::commands
