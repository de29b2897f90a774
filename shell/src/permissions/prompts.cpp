/*
 * Answers the permission requests that a web view passes on as undecided. The handler weighs the
 * kind of request, the requester, the page around it and any remembered answer. Only when the
 * outcome is to ask does the request enter the queue. The choice made on a bar comes back through
 * answered(), which tells the engine, stores a lasting answer and brings up the next question. The
 * handler, the bar callbacks and the extension's hooks share one Prompts object, which setup
 * registers with the application and the others look up by type.
 */
#include "permissions/prompts.h"

#include "config/folders.h"
#include "permissions/answers.h"
#include "permissions/prompt_queue.h"
#include "permissions/texts.h"
#include "url/origin.h"

namespace oru::permissions {
namespace {

struct Prompts {
  AnswerMap answers;
  std::shared_ptr<AnswerWriter> writer;  // none when the data folder cannot be named
  PromptQueue queue;
  // Set only when a question enters an empty queue. Questions that join or wait afterwards are
  // answered through this same web view.
  shell::WebViewRef asking;  // the web view whose bar shows the queue's front
};

// A kind with no bar of its own gives none. The handler then skips the lookup of remembered
// answers but still asks answer_undecided() for an outcome.
std::optional<AskableKind> askable(shell::PermissionKind kind) {
  switch (kind) {
    case shell::PermissionKind::Notifications: return AskableKind::Notifications;
    case shell::PermissionKind::Geolocation: return AskableKind::Geolocation;
    case shell::PermissionKind::ClipboardRead: return AskableKind::ClipboardRead;
    default: return std::nullopt;
  }
}

// The inverse of askable(): a kind added there needs its pair here, or its answers reach the
// engine as Other.
shell::PermissionKind engine_kind(AskableKind kind) {
  switch (kind) {
    case AskableKind::Notifications: return shell::PermissionKind::Notifications;
    case AskableKind::Geolocation: return shell::PermissionKind::Geolocation;
    case AskableKind::ClipboardRead: return shell::PermissionKind::ClipboardRead;
  }
  return shell::PermissionKind::Other;
}

// The key holds the origin as text, so it is parsed back into an address for the engine. Text that
// does not parse is passed over silently.
void tell_engine(const shell::WebViewRef& webview, const AnswerKey& key, shell::PermissionState state) {
  if (const url::ParseResult address = url::parse(key.origin))
    shell::set_permission_state(webview, *address, engine_kind(key.kind), state);
}

// A later answer for the same origin and kind replaces the earlier one. Without a writer the
// answers last only as long as the program runs.
void remember(const shell::AppHandle& app, Prompts& prompts, const AnswerKey& key, Answer answer) {
  prompts.answers.insert_or_assign(key, answer);
  if (!prompts.writer) return;
  // The task holds its own reference to the writer, so it does not depend on Prompts still being
  // there when it runs.
  prompts.writer->offer(prompts.answers);
  // A failed write is tried again with the next answer and at exit; the answers stay meanwhile.
  spawn_blocking(app, [writer = prompts.writer] { (void)writer->flush(); });
}

// Declared ahead because answered() and show_front() lead to each other, one bar after another.
void show_front(const shell::AppHandle& app, Prompts& prompts);

void answered(const shell::AppHandle& app, const AnswerKey& key, shell::PromptChoice choice) {
  auto prompts = shell::managed<Prompts>(app);
  if (!prompts) return;
  const shell::WebViewRef webview = prompts->asking;
  switch (choice) {
    case shell::PromptChoice::Allow:
      remember(app, *prompts, key, Answer::Allow);
      tell_engine(webview, key, shell::PermissionState::Granted);
      break;
    case shell::PromptChoice::Block:
      remember(app, *prompts, key, Answer::Block);
      tell_engine(webview, key, shell::PermissionState::Denied);
      break;
    // Nothing is stored here, so remembered() finds no new answer for this origin and kind on the
    // next request.
    case shell::PromptChoice::NotNow:
      tell_engine(webview, key, shell::PermissionState::DeniedThisTime);
      break;
    case shell::PromptChoice::PageGone:
      // Every question waiting belongs to the page that went away.
      for (const AnswerKey& waiting : prompts->queue.take_all())
        tell_engine(webview, waiting, shell::PermissionState::DeniedThisTime);
      // take_all() has emptied the queue, so there is no next bar to show.
      return;
  }
  // The answered question leaves the queue only here. Until then it stays in front, and a repeat
  // of it joins it.
  if (prompts->queue.answered()) show_front(app, *prompts);
}

void show_front(const shell::AppHandle& app, Prompts& prompts) {
  const AnswerKey* key = prompts.queue.shown();
  const auto window = shell::window_of(prompts.asking);
  if (!key || !window) return;
  const url::ParseResult address = url::parse(key->origin);
  if (!address) return;
  const BarTexts texts = bar_texts(language_for_tag(shell::preferred_language(app)), key->kind, *address);
  // The callback takes a copy of the key, because the pointer leads into the queue and answered()
  // drops that element.
  shell::show_prompt_bar(*window, {texts.message, texts.allow, texts.block, texts.not_now},
                         [app, key = *key](shell::PromptChoice choice) { answered(app, key, choice); });
}

}  // namespace

shell::Extension prompts_extension() {
  shell::Extension ext;
  ext.name = "permission-prompts";
  ext.setup = [](const shell::AppHandle& app, const config::AppConfig& config) {
    auto prompts = std::make_shared<Prompts>();
    if (auto folder = config::data_folder(config.identifier)) {
      const auto file = *folder / std::string(kAnswerFileName);
      prompts->answers = load_answers(file);
      prompts->writer = std::make_shared<AnswerWriter>(file);
    }
    // Registered even when there is no data folder: prompts still work then, with no answers
    // loaded and no writer.
    shell::manage(app, std::move(prompts));
    return shell::success();
  };
  ext.window_created = [](const shell::AppHandle& app, const shell::WindowRef& window) {
    auto prompts = shell::managed<Prompts>(app);
    if (!prompts) return;
    for (const auto& [key, answer] : prompts->answers)
      tell_engine(shell::webview_in(window), key,
                  answer == Answer::Allow ? shell::PermissionState::Granted : shell::PermissionState::Denied);
  };
  ext.exit = [](const shell::AppHandle& app) {
    if (auto prompts = shell::managed<Prompts>(app); prompts && prompts->writer) (void)prompts->writer->flush();
  };
  return ext;
}

decltype(shell::WebViewHandlers::undecided_permission) undecided_permission_handler(shell::AppHandle app,
                                                                                    url::Url site) {
  // The handler outlives this call, so it keeps its own copies of the application handle and the
  // site address.
  return [app, site = std::move(site)](const shell::WebViewRef& webview, shell::PermissionKind kind,
                                       const url::Url& requester, const std::optional<url::Url>& top_level) {
    auto prompts = shell::managed<Prompts>(app);
    const auto kind_asked = askable(kind);
    const navigation::LinkClass requester_class = navigation::classify_link(requester, site);
    // A request without a known top-level page counts as not on the site.
    const bool on_site = top_level && navigation::classify_link(*top_level, site) == navigation::LinkClass::Site;
    AnswerKey key;
    key.origin = url::serialize_origin(url::origin(requester));
    if (kind_asked) key.kind = *kind_asked;
    const Remembered before = prompts && kind_asked ? remembered(prompts->answers, key) : Remembered::Nothing;

    switch (answer_undecided(kind_asked, requester_class, on_site, before)) {
      case Outcome::Allow:
        shell::set_permission_state(webview, requester, kind, shell::PermissionState::Granted);
        return;
      case Outcome::Deny:
        shell::set_permission_state(webview, requester, kind, shell::PermissionState::Denied);
        return;
      case Outcome::Ask: break;
    }
    if (!prompts) return;
    switch (prompts->queue.add(key)) {
      // Only the first question opens a bar from here. The others get theirs from answered(), once
      // those before them are done.
      case PromptQueue::Added::ShowNow:
        prompts->asking = webview;
        show_front(app, *prompts);
        return;
      case PromptQueue::Added::Joined:
      case PromptQueue::Added::Waiting: return;
      case PromptQueue::Added::Refused:
        // Denied for this time only and not stored, as a full queue says nothing about what the
        // user wants.
        shell::set_permission_state(webview, requester, kind, shell::PermissionState::DeniedThisTime);
        return;
    }
  };
}

shell::NotificationSettings notification_settings(
    std::function<void(const shell::AppHandle&, const std::string& activation_token)> bring_forward) {
  return {[](const shell::AppHandle& app) {
            return notification_action_label(language_for_tag(shell::preferred_language(app)));
          },
          std::move(bring_forward)};
}

}  // namespace oru::permissions
