#pragma once
// Reading the clipboard through the permission prompt. The engine reads only while the page's
// paste setting is on, and refuses otherwise without asking anyone; a script of the program's in
// each top-level document asks the program when a read of its document was refused. This is what
// follows from each question, each answer of the program's and each load: which documents wait
// for an answer per origin, when the setting is on, and which reads are answered how. The window
// shell reports the engine's events and the scripts' questions and carries out the effects.
//
// The setting is the page's, for all its frames. The engine's permissions policy refuses a frame
// of another origin unless the site delegates reading to it (allow="clipboard-read"); the
// decision gives such a frame nothing, and the engine cannot be told so for one frame. So a frame
// of another origin that may read reports itself, and from then until the next top-level load
// the setting stays off for the whole page: the site's own document cannot read either there.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "url/url.h"

namespace oru::permissions {

// A top-level load starts; `granted_now` says whether the program grants reading to its address
// without asking (a remembered "Allow").
struct ClipboardLoadStarted {
  std::optional<url::Url> address;
  bool granted_now = false;
};
struct ClipboardLoadEnded {};  // however it ended
// The top level shows another address (a committed document, or the load's own from its start).
struct ClipboardAddressShown {
  std::optional<url::Url> address;
  bool granted_now = false;
};
struct DelegatedFrameSeen {};  // a frame of another origin that may read is in the page
// A document's refused read asks; `origin` as the document reports its own (opaque: "null").
struct ClipboardQuestion {
  std::string document;
  std::string origin;
};
// The program's answer for an origin (its ASCII serialisation).
struct ClipboardSettled {
  std::string origin;
  bool granted = false;
};
using ClipboardEvent = std::variant<ClipboardLoadStarted, ClipboardLoadEnded, ClipboardAddressShown, DelegatedFrameSeen,
                                    ClipboardQuestion, ClipboardSettled>;

// The page's paste setting (the engine reads with it on).
struct SetPaste {
  bool allowed = false;
  friend bool operator==(const SetPaste&, const SetPaste&) = default;
};
// The waiting reads of these documents go on (allowed) or get their refusal.
struct AnswerReads {
  std::set<std::string> documents;
  bool allowed = false;
  friend bool operator==(const AnswerReads&, const AnswerReads&) = default;
};
// Ask the program's permission decision about `requester` in a page at `top_level`. While a
// top-level load is under way, the document that asks may be about to go: the program decides
// over the page that is coming. The answer, now or later, is ClipboardSettled for `origin`.
struct DecideRead {
  url::Url requester;
  std::string origin;
  std::optional<url::Url> top_level;
};
using ClipboardEffect = std::variant<SetPaste, AnswerReads, DecideRead>;

class ClipboardReading {
 public:
  std::vector<ClipboardEffect> apply(const ClipboardEvent& event);

 private:
  void on(const ClipboardLoadStarted& e, std::vector<ClipboardEffect>& out);
  void on(const ClipboardLoadEnded& e, std::vector<ClipboardEffect>& out);
  void on(const ClipboardAddressShown& e, std::vector<ClipboardEffect>& out);
  void on(const DelegatedFrameSeen& e, std::vector<ClipboardEffect>& out);
  void on(const ClipboardQuestion& e, std::vector<ClipboardEffect>& out);
  void on(const ClipboardSettled& e, std::vector<ClipboardEffect>& out);
  void set_paste(bool allowed, std::vector<ClipboardEffect>& out) const;

  struct Load {
    std::optional<url::Url> address;
  };
  std::map<std::string, std::set<std::string>> waiting_;  // the asking documents by origin
  std::optional<Load> loading_;                            // a top-level load in progress
  std::optional<url::Url> shown_;
  bool delegated_frame_ = false;  // such a frame was in the page since the top-level load began
};

// A console message of the page, as the program's clipboard scripts write it: the question
// "<question mark> <document id> <origin>" (a document id is 32 hexadecimal digits) or the
// delegated frame's mark alone.
struct ClipboardMessage {
  enum Kind {
    NotOurs,    // not the program's: the page's own
    Malformed,  // begins with the question's mark but says nothing the program can use
    Question,
    DelegatedFrame,
  } kind = NotOurs;
  ClipboardQuestion question;  // for Question
};
ClipboardMessage read_clipboard_message(std::string_view message, std::string_view question_mark,
                                        std::string_view delegated_mark);

}  // namespace oru::permissions
