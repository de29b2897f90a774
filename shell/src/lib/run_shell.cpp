/*
 * Assembles the program and runs it to its end. run_shell parses the built-in site address,
 * make_program_builder joins the extensions, page commands and window handlers around their shared
 * state, and run_program creates the configuration, builds the application and exits with its
 * status. A failed step ends in fatal_stop, so each later step can rely on the values before it.
 */
#include "lib/run_shell.h"

#include <cstdlib>

#include "fatal/fatal.h"
#include "lib/big_stack.h"
#include "lib/hand_overs.h"
#include "lib/instance_guard.h"
#include "lib/main_window.h"
#include "lib/page_commands.h"
#include "lib/permission_prompts.h"
#include "lib/window_state_keeper.h"
#include "site/site_address.h"
#include "site/site_url_text.h"

namespace oru {

shell::Builder make_program_builder(const url::Url& site) {
  // The parts that the extensions, the page commands and the main window's handlers share.
  const MainWindowParts parts{std::make_shared<commands::ReturnAddress>(),
                              std::make_shared<navigation::SystemOpeners>(), permissions::make_prompts(site)};
  // The extension, the commands and the document data must get this same object; with separate
  // ones, the commands would not see the check that the extension started.
  const auto early_check = std::make_shared<commands::EarlyCheck>();
  shell::Builder builder;
  builder.extensions.push_back(instance_guard::guard_extension(instance_guard::bring_main_window_forward));
  builder.extensions.push_back(commands::early_check_extension(site, early_check));
  builder.extensions.push_back(window_state::keeper_extension(window_state::program_keeper_options()));
  builder.extensions.push_back(navigation::browser_opener_extension(parts.openers));
  builder.extensions.push_back(permissions::prompts_extension(parts.prompts));
  builder.command_handler = commands::page_command_handler(site, {parts.return_address, early_check});
  builder.local_document_answers = commands::early_document_answers(site, early_check);
  // Copies the site and the parts, because the shell runs this step after the function has
  // returned.
  builder.setup_step = [site, parts](const shell::AppHandle& app) { return setup_main_window(app, site, parts); };
  // A click on a notification brings the window forward as a later start does.
  builder.notifications = permissions::notification_settings(
      parts.prompts, [](const shell::AppHandle& app, const std::string& activation_token) {
        // A click carries no arguments or directory, and the function does not use them, so both
        // are empty.
        instance_guard::bring_main_window_forward(app, {}, {}, activation_token);
      });
  return builder;
}

url::Url site_address_or_stop(std::string_view text) {
  Result<url::Url> site = site::parse_site_address(text);
  if (!site) fatal_stop("ORU_SITE_URL — некорректный адрес", site.error());
  return std::move(site).value();
}

void run_shell(int argc, char** argv) {
  run_program(make_program_builder(site_address_or_stop(site::kSiteUrlText)), argc, argv);
}

void run_program(shell::Builder builder, int argc, char** argv) {
  // Filled by the job on the other thread and read below, so the job must have ended when
  // run_on_thread_with_stack returns.
  std::optional<config::ConfigContext> context;
  const Status ran = run_on_thread_with_stack(kContextThreadStack, [&context] {
    auto made = config::make_builtin_context();
    if (!made) fatal_stop("не удалось создать встроенную конфигурацию", made.error());
    context = std::move(made).value();
  });
  // Reports the thread alone: a configuration that failed has already stopped the program inside
  // the job.
  if (!ran) fatal_stop("unable to create thread with 8MiB stack", ran.error());

  auto built = shell::build_application(std::move(builder), std::move(*context), {argc, argv});
  if (!built) fatal_stop(kApplicationFailed, built.error());
  // std::exit does not destroy local objects such as `built`, so clean-up cannot rely on their
  // destructors.
  std::exit(shell::run_application(*built));
}

}  // namespace oru
