/*
 * Builds the wording of the permission bar, the site's permissions menu and the notification
 * action, in Russian or English. The functions keep no state. Those that name a kind of permission
 * choose the words by kind first and then add the parts common to all kinds.
 */
#include "permissions/texts.h"

#include "url/idna.h"

namespace oru::permissions {

std::string origin_for_people(const url::Url& origin) {
  std::string ascii_host = url::hostname(origin);
  // Only domains have a Unicode form. IP addresses and opaque hosts stay as they are, so they
  // never get the parentheses below.
  std::string host = origin.host && origin.host->kind == url::HostKind::Domain ? url::domain_to_unicode(ascii_host)
                                                                              : ascii_host;
  const std::string port = origin.port ? ":" + std::to_string(*origin.port) : std::string();
  std::string text = origin.scheme + "://" + host + port;
  if (host != ascii_host) text += " (" + ascii_host + ")";
  return text;
}

BarTexts bar_texts(Language language, PermissionKind kind, const url::Url& origin) {
  const std::string who = origin_for_people(origin);
  const bool ru = language == Language::Russian;
  BarTexts texts;
  switch (kind) {
    case PermissionKind::Notifications:
      texts.message = who + (ru ? " хочет показывать уведомления" : " wants to show notifications");
      break;
    case PermissionKind::Geolocation:
      texts.message = who + (ru ? " хочет знать, где вы находитесь" : " wants to know your location");
      break;
    case PermissionKind::ClipboardRead:
      texts.message = who + (ru ? " хочет читать ваш буфер обмена" : " wants to read your clipboard");
      break;
    // Any other kind leaves the message empty, while the buttons below still get their labels.
    default: break;
  }
  texts.allow = ru ? "Разрешить" : "Allow";
  texts.block = ru ? "Блокировать" : "Block";
  texts.not_now = ru ? "Не сейчас" : "Not now";
  return texts;
}

std::string waiting_text(Language language, std::size_t more) {
  const std::string count = std::to_string(more);
  // With the number after a colon, the Russian noun needs no form to agree with it. English has to
  // tell 1 from the rest: "1 more request waiting", "2 more requests waiting".
  if (language == Language::Russian) return "Ещё запросов: " + count;
  return count + (more == 1 ? " more request waiting" : " more requests waiting");
}

std::string site_permissions_title(Language language) {
  return language == Language::Russian ? "Разрешения сайта" : "Site permissions";
}

std::string no_site_permissions(Language language) {
  return language == Language::Russian ? "Сохранённых ответов нет" : "No saved answers";
}

std::string reset_entry(Language language, PermissionKind kind, bool allowed) {
  const bool ru = language == Language::Russian;
  std::string what;
  switch (kind) {
    case PermissionKind::Notifications: what = ru ? "Уведомления" : "Notifications"; break;
    case PermissionKind::Geolocation: what = ru ? "Местоположение" : "Location"; break;
    case PermissionKind::ClipboardRead: what = ru ? "Чтение буфера обмена" : "Reading the clipboard"; break;
    default: break;
  }
  if (ru) return what + (allowed ? ": разрешено" : ": заблокировано") + " — сбросить";
  // A blocked Geolocation gives "Location: blocked — reset".
  return what + (allowed ? ": allowed" : ": blocked") + " — reset";
}

std::string notification_action_label(Language language) {
  return language == Language::Russian ? "Открыть" : "Open";
}

}  // namespace oru::permissions
