#include "commands/page_commands.h"

#include <nlohmann/json.hpp>

#include "commands/reachability.h"
#include "site/site_address.h"

namespace oru::commands {

bool handle_page_command(const shell::AppHandle& app, const shell::CommandRequest& request, shell::Responder respond) {
  if (request.name == "site_url") {
    respond({true, nlohmann::json(url::href(site::site_address())).dump()});
    return true;
  }
  if (request.name == "check_site") {
    shell::spawn_task(app, [app, respond] {
      shell::spawn_blocking(app, [respond] {
        bool reachable = false;
        try {
          reachable = site_reachable(site::site_address());
        } catch (...) {
          // A check that cannot complete counts as unreachable.
        }
        respond({true, reachable ? "true" : "false"});
      });
    });
    return true;
  }
  return false;
}

}  // namespace oru::commands
