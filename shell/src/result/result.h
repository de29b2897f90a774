#pragma once
// The one result type of the program's code: a value, or what went wrong. What went wrong is
// the text of an Error unless a library names its failures in a type of its own (the URL
// library gives the URL Standard's validation error). `std::error_code` stays at the
// operating-system edge; callers turn it into an Error there.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace oru {

struct Error {
  std::string message;
};

inline Error error(std::string message) { return Error{std::move(message)}; }

namespace result_detail {
// An Error's text, any other failure as it is.
template <typename E>
const auto& failure_of(const E& failure) {
  if constexpr (std::is_same_v<E, Error>) {
    return failure.message;
  } else {
    return failure;
  }
}
}  // namespace result_detail

template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

  // The text of an Error, or the failure of another type.
  const auto& error() const { return result_detail::failure_of(std::get<1>(state_)); }

 private:
  std::variant<T, E> state_;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E failure) : failure_(std::move(failure)) {}

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  const auto& error() const { return result_detail::failure_of(*failure_); }

 private:
  std::optional<E> failure_;
};

using Status = Result<void>;
inline Status success() { return {}; }

}  // namespace oru
