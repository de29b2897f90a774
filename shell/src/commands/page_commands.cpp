/*
 * Answers the page's commands site_url, return_url and check_site for one site address.
 * page_command_handler binds that address to a handler, which passes requests to
 * handle_page_command; a false from there means the name is unknown. The two address commands are
 * answered before the handler returns, while check_site moves to a blocking job, since a
 * connection attempt can take seconds. ReturnAddress holds the address that return_url reads,
 * behind a mutex.
 */
#include "commands/page_commands.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "commands/reachability.h"

namespace oru::commands {

namespace {

bool check_site(const url::Url& site) {
  try {
    return site_reachable(site);
  } catch (...) {
    return false;  // a check that cannot complete counts as unreachable
  }
}

bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request,
                         const shell::Responder& respond, const std::shared_ptr<const url::Url>& site) {
  if (request.name == "site_url") {
    // dump() makes a quoted JSON string of the address. Capturing by reference works because
    // answer_with runs the job before it returns.
    answer_with(respond, [&site] { return shell::CommandReply{true, nlohmann::json(url::href(*site)).dump()}; });
    return true;
  }
  if (request.name == "return_url") {
    // Only the navigation decision writes it, and only with Site addresses.
    answer_with(respond, [&app, &site] {
      const auto kept = shell::managed<ReturnAddress>(app);
      // Falls back to the site's address both when no ReturnAddress is managed and when none has
      // been set.
      const std::optional<std::string> address = kept ? kept->get() : std::nullopt;
      return shell::CommandReply{true, nlohmann::json(address ? *address : url::href(*site)).dump()};
    });
    return true;
  }
  if (request.name == "check_site") {
    // Captured by value: the request is over by the time the job runs.
    shell::spawn_task(app, [app, respond, site] {
      shell::spawn_blocking(app, [respond, site] {
        answer_with(respond, [&site] { return shell::CommandReply{true, check_site(*site) ? "true" : "false"}; });
      });
    });
    return true;
  }
  return false;
}

}  // namespace

void ReturnAddress::set(std::string address) {
  const std::lock_guard lock(mutex_);
  address_ = std::move(address);
}

std::optional<std::string> ReturnAddress::get() const {
  const std::lock_guard lock(mutex_);
  return address_;
}

void answer_with(const shell::Responder& respond, const std::function<shell::CommandReply()>& job) {
  try {
    respond(job());
  } catch (const std::exception& failure) {
    respond({false, failure.what()});
  } catch (...) {
    respond({false, "unknown failure"});
  }
}

shell::CommandHandler page_command_handler(url::Url site) {
  // Shared with the jobs that check the site, which may outlive the handler.
  auto shared_site = std::make_shared<const url::Url>(std::move(site));
  return [shared_site](const shell::AppHandle& app, const shell::CommandRequest& request, shell::Responder respond) {
    return handle_page_command(app, request, respond, shared_site);
  };
}

}  // namespace oru::commands
