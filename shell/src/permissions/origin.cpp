/*
 * Builds origins so that the text and the address always describe the same thing, and equal
 * origins have equal text.
 */
#include "permissions/origin.h"

#include "url/origin.h"

namespace oru::permissions {

std::optional<Origin> Origin::of(const url::Url& address) {
  const url::Origin origin = url::origin(address);
  if (!origin.tuple) return std::nullopt;
  std::string text = url::serialize_origin(origin);
  // Parsing the serialised text again leaves out the path and query of the given address.
  url::ParseResult parsed = url::parse(text);
  if (!parsed) return std::nullopt;
  return Origin(std::move(text), std::move(parsed).value());
}

std::optional<Origin> Origin::parse(std::string_view text) {
  const url::ParseResult parsed = url::parse(text);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return std::nullopt;
  std::optional<Origin> made = of(*parsed);
  if (!made || made->text() != text) return std::nullopt;
  return made;
}

}  // namespace oru::permissions
