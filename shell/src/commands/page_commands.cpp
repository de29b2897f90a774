#include "commands/page_commands.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "commands/reachability.h"
#include "site/site_address.h"

namespace oru::commands {

namespace {

bool check_site() {
  try {
    return site_reachable(site::site_address());
  } catch (...) {
    return false;  // a check that cannot complete counts as unreachable
  }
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

bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request, shell::Responder respond) {
  if (request.name == "site_url") {
    answer_with(respond, [] { return shell::CommandReply{true, nlohmann::json(url::href(site::site_address())).dump()}; });
    return true;
  }
  if (request.name == "return_url") {
    // Only the navigation decision writes it, and only with Site addresses.
    answer_with(respond, [&app] {
      const auto kept = shell::managed<ReturnAddress>(app);
      const std::optional<std::string> address = kept ? kept->get() : std::nullopt;
      return shell::CommandReply{true, nlohmann::json(address ? *address : url::href(site::site_address())).dump()};
    });
    return true;
  }
  if (request.name == "check_site") {
    shell::spawn_task(app, [app, respond] {
      shell::spawn_blocking(app, [respond] {
        answer_with(respond, [] { return shell::CommandReply{true, check_site() ? "true" : "false"}; });
      });
    });
    return true;
  }
  return false;
}

}  // namespace oru::commands
