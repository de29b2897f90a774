#pragma once
// The requesting origin as the permissions know it, made once from the engine's address: its
// ASCII serialisation (the key of the remembered answers and their file) and the address that
// the engine and the bar are given.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace oru::permissions {

class Origin {
 public:
  // The tuple origin of `address`; none for an opaque one ("null"), which nobody could be asked about.
  static std::optional<Origin> of(const url::Url& address);
  // An http or https origin written exactly as `text()` writes it (the answers file); none otherwise.
  static std::optional<Origin> parse(std::string_view text);

  const std::string& text() const { return text_; }
  const url::Url& address() const { return address_; }

  friend bool operator==(const Origin& a, const Origin& b) { return a.text_ == b.text_; }
  friend std::strong_ordering operator<=>(const Origin& a, const Origin& b) { return a.text_ <=> b.text_; }

 private:
  Origin(std::string text, url::Url address) : text_(std::move(text)), address_(std::move(address)) {}

  std::string text_;
  url::Url address_;
};

}  // namespace oru::permissions
