// The addresses the engine reports, as the program's URL library reads them.
#include "url/url.h"
#include "window_shell/engine_address.h"

namespace oru::shell {

std::string address_text(const QUrl& address) { return address.toEncoded().toStdString(); }

std::optional<url::Url> parse_engine_url(const QUrl& address) {
  url::ParseResult parsed = url::parse(address_text(address));
  if (!parsed) return std::nullopt;
  return std::move(parsed).value();
}

}  // namespace oru::shell
