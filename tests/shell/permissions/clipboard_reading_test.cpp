/*
 * Drives ClipboardReading through sequences of events and compares the effects that apply returns
 * after each one. Helpers build the events, and describe turns the effects into short texts, so
 * that a case reads as a list of steps with their outcome. State carries over from step to step,
 * which makes the order of steps part of each case. The last test checks read_clipboard_message,
 * which sorts script messages into questions, notes of a delegated frame, malformed ones and those
 * that are not ours.
 */
#include "permissions/clipboard_reading.h"

#include <gtest/gtest.h>

#include <sstream>

#include "../support/parsed_url.h"

namespace oru::permissions {
namespace {

using test_support::parsed;

constexpr const char* kSite = "https://games.example/table/7";
constexpr const char* kSiteOrigin = "https://games.example";
constexpr const char* kOther = "https://other.example/";
// Document names are 32 characters long. The two differ in their first letters because describe
// prints only two characters of each.
const std::string kD1(32, 'a');
const std::string kD2(32, 'b');

// Keeps the order of the effects, so a test fails when they come in another order. For example, a
// SetPaste that allows, then an AnswerReads that allows for kD1 and kD2, gives "paste on; allow aa
// bb". No effects give an empty string.
std::string describe(const std::vector<ClipboardEffect>& effects) {
  std::ostringstream out;
  for (const ClipboardEffect& effect : effects) {
    // The position is still zero before the first effect, so the separator stands only between
    // effects.
    if (out.tellp() > 0) out << "; ";
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          // An effect type without a branch here would add no words of its own, so a new one needs
          // its own branch to show up in the tests.
          if constexpr (std::is_same_v<E, SetPaste>) out << "paste " << (e.allowed ? "on" : "off");
          if constexpr (std::is_same_v<E, AnswerReads>) {
            out << (e.allowed ? "allow" : "refuse");
            for (const std::string& d : e.documents) out << " " << d.substr(0, 2);
          }
          if constexpr (std::is_same_v<E, DecideRead>)
            out << "decide " << e.origin << " in " << (e.top_level ? url::href(*e.top_level) : "none");
        },
        effect);
  }
  return out.str();
}

// The caller states in granted_now whether a remembered Allow holds for the address; the default
// stands for no such answer.
ClipboardEvent started(const char* address, bool granted_now = false) { return ClipboardLoadStarted{parsed(address), granted_now}; }
ClipboardEvent shown(const char* address, bool granted_now = false) { return ClipboardAddressShown{parsed(address), granted_now}; }
ClipboardEvent ended() { return ClipboardLoadEnded{}; }
ClipboardEvent asks(const std::string& document, const char* origin = kSiteOrigin) { return ClipboardQuestion{document, origin}; }
ClipboardEvent settled(const char* origin, bool granted) { return ClipboardSettled{origin, granted}; }

// The site's page loaded and shown, without a remembered answer.
std::vector<std::pair<ClipboardEvent, std::string>> on_the_site() {
  // The load counts as under way from the first event to the last, and its end has no effect of
  // its own.
  return {{started(kSite), "paste off"}, {shown(kSite), "paste off"}, {ended(), ""}};
}

TEST(ClipboardReading, EventSequences) {
  // In the first case kD1's second read joins its waiting question, while kD2 raises one of its
  // own; a single grant then answers both, and a further read by kD1 asks anew. In the load case
  // kOther is the top level only until the load ends: its address was never shown, so kD2 is again
  // asked about in kSite. In the last case the delegated frame outweighs a grant: the waiting read
  // is allowed, but the setting stays off until a new load starts.
  const struct {
    const char* name;
    // An empty text means that the event must have no effect at all.
    std::vector<std::pair<ClipboardEvent, std::string>> steps;
  } cases[] = {
      {"each new document's refused read asks; the same document's next read shares its question",
       {{asks(kD1), "decide https://games.example in https://games.example/table/7"},
        {asks(kD1), ""},
        {asks(kD2), "decide https://games.example in https://games.example/table/7"},
        {settled(kSiteOrigin, true), "paste on; allow aa bb"},
        {asks(kD1), "decide https://games.example in https://games.example/table/7"}}},
      {"a refusal answers the origin's waiting reads and keeps the setting off",
       {{asks(kD1), "decide https://games.example in https://games.example/table/7"},
        {settled(kSiteOrigin, false), "paste off; refuse aa"}}},
      {"an answer for nobody waiting: a refusal still turns the setting off, a grant changes nothing",
       {{settled(kSiteOrigin, true), ""}, {settled(kSiteOrigin, false), "paste off"}}},
      {"another origin's answer leaves the site's reads waiting",
       {{asks(kD1), "decide https://games.example in https://games.example/table/7"},
        {settled("https://other.example", true), ""},
        {settled(kSiteOrigin, true), "paste on; allow aa"}}},
      {"an origin is asked about as its serialisation",
       {{asks(kD1, "https://GAMES.example:443"), "decide https://games.example in https://games.example/table/7"},
        {settled(kSiteOrigin, true), "paste on; allow aa"}}},
      {"an opaque origin is refused at once, asking nobody", {{asks(kD1, "null"), "refuse aa"}}},
      {"while a load is under way the page being loaded is the top level",
       {{started(kOther), "paste off"},
        {asks(kD1), "decide https://games.example in https://other.example/"},
        {ended(), ""},
        {asks(kD2), "decide https://games.example in https://games.example/table/7"}}},
      {"a load start refuses every read still waiting; a later answer finds none",
       {{asks(kD1), "decide https://games.example in https://games.example/table/7"},
        {asks(kD2, "https://other.example"), "decide https://other.example in https://games.example/table/7"},
        {started(kSite), "paste off; refuse aa bb"},
        {settled(kSiteOrigin, true), ""}}},
      {"a remembered Allow turns the setting on for the address shown and for a load of it",
       {{shown(kSite, true), "paste on"}, {started(kOther, false), "paste off"}, {started(kSite, true), "paste on"}}},
      {"a frame of another origin that may read keeps the setting off until the next top-level load",
       {{shown(kSite, true), "paste on"},
        {DelegatedFrameSeen{}, "paste off"},
        {asks(kD1), "decide https://games.example in https://games.example/table/7"},
        {settled(kSiteOrigin, true), "paste off; allow aa"},
        {shown(kSite, true), "paste off"},
        {started(kSite, true), "paste on"}}},
  };
  for (const auto& c : cases) {
    ClipboardReading reading;
    // Brings a fresh object to the loaded page before the case begins. The effects are dropped
    // here because the next test compares them.
    for (const auto& [event, effects] : on_the_site()) (void)reading.apply(event);
    for (std::size_t i = 0; i < c.steps.size(); ++i)
      EXPECT_EQ(describe(reading.apply(c.steps[i].first)), c.steps[i].second) << c.name << ", step " << i + 1;
  }
}

// Checks the opening steps that the case table takes for granted.
TEST(ClipboardReading, ThePageStartsAsTheSiteIsLoaded) {
  ClipboardReading reading;
  for (const auto& [event, effects] : on_the_site()) EXPECT_EQ(describe(reading.apply(event)), effects);
}

TEST(ClipboardReading, OnlyTheProgramsScriptsMessagesAreTaken) {
  // The marks are handed to the reader as arguments, and a message must begin with one of them to
  // be taken.
  const std::string question = "ludora-clipboard-question-0f";
  const std::string delegated = "ludora-clipboard-delegated-3c";
  // A question is its mark, a document and an origin, parted by single spaces. Once the mark and a
  // space have matched, any flaw makes it Malformed: 31 or 33 characters, capitals, an empty
  // origin or extra words. A bare question mark-word, or one with a letter added, is NotOurs. The
  // delegated message must match as a whole. The origin "null" passes here and is refused later by
  // apply.
  const struct {
    std::string message;
    ClipboardMessage::Kind kind;
  } cases[] = {
      {question + " " + kD1 + " https://games.example", ClipboardMessage::Question},
      {question + " " + kD1 + " null", ClipboardMessage::Question},
      {delegated, ClipboardMessage::DelegatedFrame},
      {delegated + " x", ClipboardMessage::NotOurs},
      {"a page's own message", ClipboardMessage::NotOurs},
      {question, ClipboardMessage::NotOurs},
      {question + "x " + kD1 + " https://games.example", ClipboardMessage::NotOurs},
      {question + " " + kD1.substr(1) + " https://games.example", ClipboardMessage::Malformed},
      {question + " " + std::string(32, 'A') + " https://games.example", ClipboardMessage::Malformed},
      {question + " " + kD1 + " https://games.example extra", ClipboardMessage::Malformed},
      {question + " " + kD1 + " ", ClipboardMessage::Malformed},
      {question + " " + kD1 + "0 https://games.example", ClipboardMessage::Malformed},
  };
  for (const auto& c : cases) {
    const ClipboardMessage read = read_clipboard_message(c.message, question, delegated);
    EXPECT_EQ(read.kind, c.kind) << c.message;
    // The question's fields are compared only for a message that was read as a question.
    if (read.kind == ClipboardMessage::Question) EXPECT_EQ(read.question.document, kD1) << c.message;
  }
  EXPECT_EQ(read_clipboard_message(question + " " + kD1 + " https://games.example", question, delegated).question.origin,
            "https://games.example");
}

}  // namespace
}  // namespace oru::permissions
