#include "permissions/clipboard_reading.h"

#include <algorithm>

#include "text/marked_report.h"
#include "url/origin.h"

namespace oru::permissions {

std::vector<ClipboardEffect> ClipboardReading::apply(const ClipboardEvent& event) {
  std::vector<ClipboardEffect> out;
  std::visit([&](const auto& e) { on(e, out); }, event);
  return out;
}

// Both settings on also let scripts write without the user's act, so the setting is on only for
// a document whose read was allowed, and never beside a delegated frame.
void ClipboardReading::set_paste(bool allowed, std::vector<ClipboardEffect>& out) const {
  out.push_back(SetPaste{allowed && !delegated_frame_});
}

void ClipboardReading::on(const ClipboardLoadStarted& e, std::vector<ClipboardEffect>& out) {
  loading_ = Load{e.address};
  delegated_frame_ = false;
  set_paste(e.granted_now, out);
  // The reads of the page that is going away are refused, as a closed bar refuses them.
  std::set<std::string> documents;
  for (auto& [origin, asking] : waiting_) documents.merge(asking);
  waiting_.clear();
  if (!documents.empty()) out.push_back(AnswerReads{std::move(documents), false});
}

void ClipboardReading::on(const ClipboardLoadEnded&, std::vector<ClipboardEffect>&) { loading_.reset(); }

// A document whose origin the decision grants now (a remembered "Allow") reads without asking,
// and permissions.query says so.
void ClipboardReading::on(const ClipboardAddressShown& e, std::vector<ClipboardEffect>& out) {
  shown_ = e.address;
  set_paste(e.granted_now, out);
}

void ClipboardReading::on(const DelegatedFrameSeen&, std::vector<ClipboardEffect>& out) {
  delegated_frame_ = true;
  set_paste(false, out);
}

void ClipboardReading::on(const ClipboardQuestion& e, std::vector<ClipboardEffect>& out) {
  const url::ParseResult requester = url::parse(e.origin);
  if (!requester) {
    // An opaque origin ("null"): nobody the program could ask about.
    out.push_back(AnswerReads{{e.document}, false});
    return;
  }
  std::string origin = url::serialize_origin(url::origin(*requester));
  // Each new document's first refused read is decided again; its later ones share the question.
  if (!waiting_[origin].insert(e.document).second) return;
  out.push_back(DecideRead{*requester, std::move(origin), loading_ ? loading_->address : shown_});
}

void ClipboardReading::on(const ClipboardSettled& e, std::vector<ClipboardEffect>& out) {
  if (!e.granted) set_paste(false, out);
  const auto found = waiting_.find(e.origin);
  if (found == waiting_.end()) return;
  std::set<std::string> documents = std::move(found->second);
  waiting_.erase(found);
  // The asking documents are the committed one, or one of that origin's during a load of the
  // same origin: the setting stays on until the next top-level load starts.
  if (e.granted) set_paste(true, out);
  if (!documents.empty()) out.push_back(AnswerReads{std::move(documents), e.granted});
}

ClipboardMessage read_clipboard_message(std::string_view message, std::string_view question_mark,
                                        std::string_view delegated_mark) {
  if (message == delegated_mark) return {ClipboardMessage::DelegatedFrame};
  const text::MarkedReport report = text::read_marked_report(message, question_mark, 2);
  if (!report.ours) return {};
  constexpr std::size_t kIdLength = 32;
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (report.fields.empty() || report.fields[0].size() != kIdLength ||
      !std::all_of(report.fields[0].begin(), report.fields[0].end(), hex))
    return {ClipboardMessage::Malformed};
  return {ClipboardMessage::Question, {std::string(report.fields[0]), std::string(report.fields[1])}};
}

}  // namespace oru::permissions
