/*
 * Strips attachment fields from a mail address, judges it against recent starts and occupied
 * places, then starts it, joins it to an equal one or counts it as dropped.
 * BrowserOpener::hand_over decides this on the caller's thread, and only that thread touches the
 * ring of starts and the places, so neither needs a lock. The slow work runs as jobs that hold
 * Shared by shared_ptr and may outlive the opener. What caller and jobs both change is atomic: the
 * drop count, the last drop's time and one ended flag per start.
 */
#include "navigation/hand_over.h"

#include <algorithm>
#include <thread>

#include "diagnostics/standard_error.h"
#include "url/ascii.h"
#include "url/percent_encoding.h"

namespace oru::navigation {

namespace {

constexpr std::string_view kMailScheme = "mailto:";
// Dropped addresses are reported once the page has asked for nothing more for this long.
constexpr std::chrono::seconds kQuietBeforeReport{1};

bool is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Only the part before "=" is decoded; a field without "=" is taken whole. Decoding comes before
// trimming and lowercasing, so "%20%41ttach=x" becomes " Attach" and then "attach".
bool names_an_attachment(std::string_view field) {
  const std::string decoded = url::percent_decode(field.substr(0, field.find('=')));
  std::string_view name = decoded;
  while (!name.empty() && is_ascii_whitespace(name.front())) name.remove_prefix(1);
  while (!name.empty() && is_ascii_whitespace(name.back())) name.remove_suffix(1);
  const std::string lower = url::ascii_lowercase(name);
  return lower == "attach" || lower == "attachment";
}

// The Russian plural form after a count: for one, for two to four, for five and more.
std::string_view plural_after(int count, std::string_view one, std::string_view few, std::string_view many) {
  // The teens are tested first because they break the last-digit rule: 21 gives one and 22 gives
  // few, but 11 and 112 give many.
  const int last_two = count % 100, last = count % 10;
  if (last_two >= 11 && last_two <= 14) return many;
  if (last == 1) return one;
  if (last >= 2 && last <= 4) return few;
  return many;
}

}  // namespace

std::string without_mail_attachments(std::string_view address) {
  if (url::ascii_lowercase(address.substr(0, kMailScheme.size())) != kMailScheme) return std::string(address);
  const std::size_t question = address.find('?');
  if (question == std::string_view::npos) return std::string(address);

  std::string kept;
  bool removed = false, any_kept = false;
  std::string_view fields = address.substr(question + 1);
  for (;;) {
    const std::size_t amp = fields.find('&');
    const std::string_view field = fields.substr(0, amp);
    if (names_an_attachment(field)) {
      removed = true;
    } else {
      // The flag, not kept.empty(), decides on the separator, so an empty field survives:
      // "?attach=x&&s=1" comes out as "?&s=1".
      if (any_kept) kept += '&';
      kept += field;
      any_kept = true;
    }
    // Must come before remove_prefix: npos + 1 wraps to 0, which would leave fields unchanged and
    // the loop endless.
    if (amp == std::string_view::npos) break;
    fields.remove_prefix(amp + 1);
  }
  if (!removed) return std::string(address);
  std::string result(address.substr(0, question));
  if (any_kept) result += '?' + kept;
  return result;
}

Status fits_hand_over(std::string_view address, std::size_t longest) {
  if (address.size() <= longest) return success();
  return error("адрес слишком длинный: " + std::to_string(address.size()) + " байт, система принимает не больше " +
               std::to_string(longest));
}

std::string address_for_diagnostics(std::string_view address) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < address.size(); ++i) {
    // A character begins at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(address[i]) & 0xC0) == 0x80) continue;
    // Tested at the first byte of a character, so the cut does not split valid UTF-8. Exactly 2000
    // characters come back whole; the 2001st brings the ellipsis.
    if (characters == kDiagnosticAddressLength) return std::string(address.substr(0, i)) + "…";
    ++characters;
  }
  return std::string(address);
}

std::string failed_hand_over_line(HandedOver what, std::string_view shown, std::string_view reason) {
  switch (what) {
    case HandedOver::Addresses: return "не открыть " + std::string(shown) + " в браузере: " + std::string(reason);
    case HandedOver::Folders: return "не открыть папку " + std::string(shown) + ": " + std::string(reason);
  }
  return {};
}

std::string dropped_line(HandedOver what, int count) {
  const std::string counted = std::to_string(count) + " ";
  switch (what) {
    case HandedOver::Addresses:
      return "не открыть " + counted + std::string(plural_after(count, "адрес", "адреса", "адресов")) +
             " в браузере: слишком много сразу";
    case HandedOver::Folders:
      return "не открыть " + counted + std::string(plural_after(count, "папку", "папки", "папок")) +
             ": слишком много сразу";
  }
  return {};
}

std::size_t hand_over_key(std::string_view address) { return std::hash<std::string_view>{}(address); }

HandOverVerdict judge_hand_over(std::span<const StartedHandOver> started, int running, std::string_view address,
                                HandOverClock::time_point now) {
  const std::size_t key = hand_over_key(address);
  int in_last_second = 0;
  for (const StartedHandOver& start : started) {
    const auto age = now - start.at;
    // Returns ahead of both limits below: a repeat joins its earlier start even when all places
    // are taken.
    if (age < kCoalesceTime && start.address_key == key) return HandOverVerdict::Coalesce;
    if (age < std::chrono::seconds(1)) ++in_last_second;
  }
  if (running >= kMostRunningHandOvers || in_last_second >= kMostHandOversPerSecond) return HandOverVerdict::Drop;
  return HandOverVerdict::Start;
}

struct BrowserOpener::Shared {
  SystemHandOver system;
  WriteLine write_line;
  OpenerClock clock;
  HandedOver what = HandedOver::Addresses;
  // Addresses dropped since the last report, and when the last of them was.
  std::atomic<int> dropped{0};
  std::atomic<HandOverClock::rep> last_drop{0};

  void open(const std::string& address, std::atomic<bool>& ended) const {
    Status opened = fits_hand_over(address, system.longest);
    if (opened) opened = system.open(address);
    // Set before the line is written, so a slow writer does not hold the running place, and set
    // after a refusal for length too.
    ended.store(true);
    if (!opened) write_line(failed_hand_over_line(what, address_for_diagnostics(address), opened.error()));
  }

  void report_drops_once_quiet() {
    for (;;) {
      // last_drop is read again on each round, so a drop during the sleep moves the deadline:
      // drops at 0 s and 0.6 s give wake-ups at 1 s and 1.6 s, then one line counting both.
      const HandOverClock::time_point quiet{HandOverClock::duration(last_drop.load()) + kQuietBeforeReport};
      if (clock.now() >= quiet) break;
      clock.sleep_until(quiet);
    }
    // A drop after this exchange finds the count at zero and starts the next report.
    if (const int count = dropped.exchange(0); count > 0) write_line(dropped_line(what, count));
  }
};

BrowserOpener::BrowserOpener(SystemHandOver system, WriteLine write_line, OpenerClock clock, HandedOver what)
    : shared_(std::make_shared<Shared>()) {
  if (!write_line) write_line = [](const std::string& line) { diagnostics::write_error_line(line); };
  if (!clock.sleep_until) clock.sleep_until = [](HandOverClock::time_point t) { std::this_thread::sleep_until(t); };
  shared_->system = std::move(system);
  shared_->write_line = std::move(write_line);
  shared_->clock = std::move(clock);
  shared_->what = what;
}

bool BrowserOpener::RunningPlace::taken(HandOverClock::time_point now) const {
  return ended && !ended->load() && now - since < kLongestRunningPlace;
}

int BrowserOpener::running(HandOverClock::time_point now) const {
  return static_cast<int>(
      std::count_if(running_.begin(), running_.end(), [now](const RunningPlace& place) { return place.taken(now); }));
}

HandOverVerdict BrowserOpener::hand_over(std::string address, const RunElsewhere& run_elsewhere) {
  address = without_mail_attachments(address);
  const HandOverClock::time_point now = shared_->clock.now();
  const std::span<const StartedHandOver> started(started_.data(), std::min(start_count_, started_.size()));
  const HandOverVerdict verdict = judge_hand_over(started, running(now), address, now);
  // Coalesced and dropped requests are not entered in started_, so the time runs from the real
  // start: the same address at 0 s, 0.5 s and 1.1 s can start, coalesce and start again.
  if (verdict == HandOverVerdict::Coalesce) return verdict;
  if (verdict == HandOverVerdict::Drop) {
    // Stored before the count rises, so the report job finds this drop's time and not an older one
    // that would end its wait at once. Only the drop that raises the count from zero starts a job;
    // later ones join its total.
    shared_->last_drop.store(now.time_since_epoch().count());
    if (shared_->dropped.fetch_add(1) == 0) run_elsewhere([shared = shared_] { shared->report_drops_once_quiet(); });
    return verdict;
  }
  // The sixth start overwrites slot 0, the oldest; five entries are enough for a limit of five per
  // second. The key is taken before address is moved into the job below.
  started_[start_count_++ % started_.size()] = {now, hand_over_key(address)};
  // Each start gets its own flag: a job that outlasts its place's ten seconds cannot free that
  // place for whoever took it next.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // There is a free place: the verdict counted fewer than kMostRunningHandOvers running.
  *std::find_if(running_.begin(), running_.end(), [now](const RunningPlace& place) { return !place.taken(now); }) = {
      now, ended};
  run_elsewhere([shared = shared_, address = std::move(address), ended] { shared->open(address, *ended); });
  return verdict;
}

}  // namespace oru::navigation
