#pragma once
#include <QUrl>
#include <optional>
#include <string>

#include "url/url.h"

namespace oru::shell {

// An address as the engine reports it: its text, and parsed (none when our parser rejects it).
std::string address_text(const QUrl& address);
std::optional<url::Url> parse_engine_url(const QUrl& address);

}  // namespace oru::shell
