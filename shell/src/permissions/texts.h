#pragma once
// The bar's words, in the program's language (text::language_of).
#include <cstddef>
#include <string>
#include <string_view>

#include "permissions/decision.h"
#include "text/language.h"
#include "url/url.h"

namespace oru::permissions {

using text::Language;

struct BarTexts {
  std::string message;  // who asks for what
  std::string allow;
  std::string block;
  std::string not_now;  // the close button's name
};

// `origin` is the requesting origin's address (its scheme, host and port count).
BarTexts bar_texts(Language language, PermissionKind kind, const url::Url& origin);

// The origin as people read it: scheme, the host in its Unicode form and a port other than the
// scheme's default. Where the Unicode form differs from the ASCII one, the ASCII form follows in
// parentheses, so that a look-alike name is not taken for another.
std::string origin_for_people(const url::Url& origin);

// How many more questions wait after the one shown ("Ещё запросов: 2"); `more` is at least 1.
std::string waiting_text(Language language, std::size_t more);

// The page's context menu on the site's remembered answers: the submenu's title, its line when
// there is nothing to reset, and an entry per answer that resets it ("Уведомления: разрешено —
// сбросить").
std::string site_permissions_title(Language language);
std::string no_site_permissions(Language language);
std::string reset_entry(Language language, PermissionKind kind, bool allowed);

// The label of the notification's default action ("open the program's window").
std::string notification_action_label(Language language);

}  // namespace oru::permissions
