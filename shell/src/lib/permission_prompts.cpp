/*
 * Decides the page's permission requests, asks the user in a prompt bar where the decision is Ask,
 * and remembers the answers. Such a request enters the queue; show_front puts the front question
 * in the bar, and the choice comes back to answered, which tells the engine and brings up the next
 * question. The handlers, the bar's callbacks and the extension share one Prompts. Its answers are
 * loaded in set-up and told to the engine once the window is created; after each change they are
 * encoded at once and flushed on the blocking pool.
 */
#include "lib/permission_prompts.h"

#include "config/folders.h"
#include "files/newest_writer.h"
#include "permissions/answers.h"
#include "permissions/prompt_queue.h"
#include "permissions/texts.h"

namespace oru::permissions {

// Nothing here is locked, so a job for the blocking pool captures the writer alone, never the
// Prompts.
struct Prompts {
  url::Url site;
  AnswerMap answers;
  std::shared_ptr<files::NewestWriter> writer;  // none when the data folder cannot be named
  PromptQueue queue;
};

namespace {

// Ask has no engine state and gives an empty optional; callers that cannot ask turn that into
// DeniedThisTime.
std::optional<shell::PermissionState> state_for(Decision decision) {
  switch (decision) {
    case Decision::Grant: return shell::PermissionState::Granted;
    case Decision::Deny: return shell::PermissionState::Denied;
    case Decision::DenyForNow: return shell::PermissionState::DeniedThisTime;
    case Decision::Ask: break;
  }
  return std::nullopt;
}

// What the engine is told for a question of `key` now: the decision over what is remembered,
// for the origin on a site page (where it was asked). An origin that is not the site's (a file
// edited by hand) gets a denial.
shell::PermissionState state_now(const shell::AppHandle& app, const Prompts& prompts, const AnswerKey& key) {
  const Request request{key.kind,
                        {navigation::classify_link(key.origin.address(), prompts.site), true},
                        remembered(prompts.answers, key),
                        shell::desktop_notifications_available(app)};
  // Should the decision still be Ask, there is no open request to prompt for, so the engine gets a
  // denial for this time.
  return state_for(decide(request)).value_or(shell::PermissionState::DeniedThisTime);
}

// Told to the window's engine; before the window exists and once it is closed, nobody is told.
void tell_engine(const shell::AppHandle& app, const AnswerKey& key, shell::PermissionState state) {
  shell::set_permission_state(app, key.origin.address(), key.kind, state);
}

void write_answers(const shell::AppHandle& app, Prompts& prompts) {
  if (!prompts.writer) return;
  // The whole map is encoded here, before the job starts, so the job never reads answers that a
  // later choice may be changing.
  prompts.writer->offer(encode_answers(prompts.answers));
  // A failed write is tried again with the next answer and at exit; the answers stay meanwhile.
  spawn_blocking(app, [writer = prompts.writer] { (void)writer->flush(); });
}

Language language_of(const shell::AppHandle& app) { return text::language_of(shell::preferred_language(app)); }

// Declared ahead because answered and show_front call each other: a choice in the bar can bring up
// the next question.
void show_front(const shell::AppHandle& app, const std::shared_ptr<Prompts>& prompts);

Decision decision_for(const shell::AppHandle& app, const Prompts& prompts, PermissionKind kind,
                      const std::optional<url::Url>& requester, const std::optional<Origin>& origin,
                      const std::optional<url::Url>& top_level) {
  Request request{kind, place_of(requester, top_level, prompts.site), Remembered::Nothing,
                  shell::desktop_notifications_available(app)};
  // The lookup needs both an origin and a kind that can be asked about; without either, the
  // decision is made as if nothing were remembered.
  if (origin && is_askable(kind)) request.remembered = remembered(prompts.answers, {*origin, kind});
  return decide(request);
}

void answered(const shell::AppHandle& app, const std::shared_ptr<Prompts>& prompts, const AnswerKey& key,
              shell::PromptChoice choice) {
  switch (choice) {
    case shell::PromptChoice::Allow:
    case shell::PromptChoice::Block:
      // Replaces an earlier answer for the same key. It must come before state_now, which reads
      // the answer back from the map.
      prompts->answers.insert_or_assign(key, choice == shell::PromptChoice::Allow ? Answer::Allow : Answer::Block);
      write_answers(app, *prompts);
      // The engine gets the decision over the new answer, not the answer itself: an Allow is still
      // weighed together with the origin's place and whether desktop notifications are available.
      tell_engine(app, key, state_now(app, *prompts, key));
      break;
    case shell::PromptChoice::NotNow:
      tell_engine(app, key, shell::PermissionState::DeniedThisTime);
      break;
    case shell::PromptChoice::PageGone:
      // Every question waiting belongs to the page that went away.
      for (const AnswerKey& waiting : prompts->queue.take_all())
        tell_engine(app, waiting, shell::PermissionState::DeniedThisTime);
      // The questions were taken all at once, so there is no front question left to finish and no
      // next one to show.
      return;
  }
  if (prompts->queue.answered()) show_front(app, prompts);
}

void show_front(const shell::AppHandle& app, const std::shared_ptr<Prompts>& prompts) {
  // Checked first, so that the queue is not asked to show a question that no bar can display.
  if (!shell::window_is_open(app)) return;
  const std::optional<PromptQueue::Front> front = prompts->queue.show();
  if (!front) return;
  const Language language = language_of(app);
  const BarTexts texts = bar_texts(language, front->key.kind, front->key.origin.address());
  // The callback copies the key because `front` ends with this function. With nothing else waiting
  // the bar gets an empty waiting text; with 2 waiting it gets waiting_text for 2.
  shell::show_prompt_bar(app,
                         {texts.message, texts.allow, texts.block, texts.not_now,
                          front->waiting ? waiting_text(language, front->waiting) : std::string(), front->unchanged},
                         [app, prompts, key = front->key](shell::PromptChoice choice) { answered(app, prompts, key, choice); });
}

}  // namespace

// The answers and the writer start empty; the set-up of prompts_extension fills them in the same
// object, so handlers made earlier see them too.
std::shared_ptr<Prompts> make_prompts(url::Url site) {
  return std::make_shared<Prompts>(Prompts{std::move(site), {}, {}, {}});
}

shell::Extension prompts_extension(std::shared_ptr<Prompts> prompts) {
  shell::Extension ext;
  ext.name = "permission-prompts";
  ext.setup = [prompts](const shell::AppHandle&, const config::AppConfig& config) {
    // Without a data folder the program still asks and remembers, but only until it exits.
    if (auto folder = config::data_folder(config.identifier)) {
      const auto file = *folder / std::string(kAnswerFileName);
      prompts->answers = load_answers(file);
      prompts->writer = std::make_shared<files::NewestWriter>(file);
    }
    return shell::success();
  };
  ext.window_created = [prompts](const shell::AppHandle& app) {
    for (const auto& entry : prompts->answers) tell_engine(app, entry.first, state_now(app, *prompts, entry.first));
  };
  ext.exit = [prompts](const shell::AppHandle&) {
    // A write that fails at exit leaves the file of the last write that succeeded.
    if (prompts->writer) (void)prompts->writer->flush();
  };
  return ext;
}

// An empty result leaves the request open: its state follows through tell_engine once the user has
// chosen in the bar or the page has gone.
decltype(shell::WebViewHandlers::permission) permission_handler(shell::AppHandle app,
                                                                std::shared_ptr<Prompts> prompts) {
  return [app, prompts](PermissionKind kind, const std::optional<url::Url>& requester,
                        const std::optional<url::Url>& top_level) -> std::optional<shell::PermissionState> {
    const std::optional<Origin> origin = requester ? Origin::of(*requester) : std::nullopt;
    const Decision decision = decision_for(app, *prompts, kind, requester, origin, top_level);
    if (decision != Decision::Ask) return state_for(decision);
    // Nobody to ask about (an opaque origin): denied this time.
    if (!origin) return shell::PermissionState::DeniedThisTime;
    switch (prompts->queue.add({*origin, kind})) {
      case PromptQueue::Added::ShowNow:
        show_front(app, prompts);
        return std::nullopt;
      case PromptQueue::Added::Waiting:
        show_front(app, prompts);  // the bar says how many wait
        return std::nullopt;
      // The same question is already in the queue. The engine is told by origin and kind, so one
      // answer serves both requests and the bar needs no change.
      case PromptQueue::Added::Joined: return std::nullopt;
      // A refused question is not in the queue, so no later choice would answer it: it is answered
      // now.
      case PromptQueue::Added::Refused: return shell::PermissionState::DeniedThisTime;
    }
    return shell::PermissionState::DeniedThisTime;
  };
}

decltype(shell::WebViewHandlers::permission_now) permission_now_handler(shell::AppHandle app,
                                                                        std::shared_ptr<Prompts> prompts) {
  return [app, prompts](PermissionKind kind, const std::optional<url::Url>& requester,
                        const std::optional<url::Url>& top_level) {
    const std::optional<Origin> origin = requester ? Origin::of(*requester) : std::nullopt;
    // This handler must give a state at once, so Ask becomes a denial for this time and the queue
    // stays untouched.
    return state_for(decision_for(app, *prompts, kind, requester, origin, top_level))
        .value_or(shell::PermissionState::DeniedThisTime);
  };
}

decltype(shell::WebViewHandlers::site_permissions) site_permissions_handler(shell::AppHandle app,
                                                                            std::shared_ptr<Prompts> prompts) {
  return [app, prompts](const std::optional<url::Url>& top_level) -> std::optional<shell::SitePermissions> {
    const std::optional<Origin> origin = top_level ? Origin::of(*top_level) : std::nullopt;
    // The menu is about the page itself, so its address stands as both requester and top level. A
    // page off the site, or without an origin, gets no menu data.
    if (!origin || !place_of(top_level, top_level, prompts->site).on_site) return std::nullopt;
    const Language language = language_of(app);
    // A site page with no remembered answers still gets a menu, with its entries left empty.
    shell::SitePermissions menu{site_permissions_title(language), no_site_permissions(language), {}};
    for (const auto& [key, answer] : prompts->answers) {
      if (key.origin != *origin) continue;
      // The action runs later and erases the map's entry, so it holds its own copy of the key; a
      // reference into the map would be dead by the time tell_engine reads it.
      menu.entries.push_back({reset_entry(language, key.kind, answer == Answer::Allow), [app, prompts, key = key] {
                                // An answer that is already forgotten, as when the same entry is
                                // chosen twice, needs no write and no message.
                                if (!prompts->answers.erase(key)) return;
                                write_answers(app, *prompts);
                                // Forgotten: the page sees "default" again and its next request asks.
                                tell_engine(app, key, shell::PermissionState::DeniedThisTime);
                              }});
    }
    return menu;
  };
}

shell::NotificationSettings notification_settings(
    std::shared_ptr<Prompts> prompts,
    std::function<void(const shell::AppHandle&, const std::string& activation_token)> bring_forward) {
  return {[](const shell::AppHandle& app) { return notification_action_label(language_of(app)); },
          std::move(bring_forward), [prompts](const shell::AppHandle& app) {
            // Availability is part of the decision, so the same remembered answer can give another
            // state now. The answers themselves do not change, and nothing is written.
            for (const auto& entry : prompts->answers)
              if (entry.first.kind == PermissionKind::Notifications)
                tell_engine(app, entry.first, state_now(app, *prompts, entry.first));
          }};
}

}  // namespace oru::permissions
