/*
 * Keeps an entry for each page notification and answers an event with the effects to carry out, in
 * order. An entry waits, is sent, and counts as shown once the service gives its number. A
 * replacement is tied to its predecessor by the desktop number in `replaces` or, while that number
 * is still to come, by the serial in `after`; the two are never both set. Handlers that may free a
 * place or lift a hold finish with send_what_may_go, which alone starts a sending.
 */
#include "notifications/book.h"

#include <algorithm>
#include <utility>

namespace oru::notifications {

std::vector<Effect> NotificationBook::apply(const Event& event) {
  std::vector<Effect> out;
  std::visit([&](const auto& e) { on(e, out); }, event);
  return out;
}

NotificationBook::Entry* NotificationBook::find_serial(Serial serial) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.serial == serial; });
  return it == entries_.end() ? nullptr : &*it;
}

NotificationBook::Entry* NotificationBook::find_id(DesktopId id) {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.stage == Stage::Shown && e.id == id; });
  return id == 0 || it == entries_.end() ? nullptr : &*it;
}

// At most one entry waits on a serial: a third notification with the same tag takes `after` over
// from the second, which is erased.
NotificationBook::Entry* NotificationBook::heir_of(Serial serial) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.after == serial; });
  return it == entries_.end() ? nullptr : &*it;
}

// Shifts the vector, so pointers and references to entries are stale afterwards; callers take what
// they need from an entry first.
void NotificationBook::erase(Serial serial) {
  std::erase_if(entries_, [&](const Entry& e) { return e.serial == serial; });
}

void NotificationBook::end(Entry& entry, Effect page_effect, std::vector<Effect>& out) {
  switch (entry.stage) {
    case Stage::Waiting:
      // The old notification was left up for this one to take over; as this one will not be sent,
      // it has to be closed here.
      if (entry.replaces != 0) out.push_back(CloseOnDesktop{entry.replaces});
      out.push_back(std::move(page_effect));
      erase(entry.serial);
      return;
    case Stage::Sending:
      // Its number is still to come: it is closed on the desktop then.
      entry.page_open = false;
      out.push_back(std::move(page_effect));
      return;
    case Stage::Shown:
      out.push_back(CloseOnDesktop{entry.id});
      out.push_back(std::move(page_effect));
      erase(entry.serial);
      return;
  }
}

void NotificationBook::send_what_may_go(std::vector<Effect>& out) {
  if (service_ != Service::Available) return;
  // On the desktop, or on the way there: what is sent, shown, or taken the place of.
  std::size_t on_desktop = std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    // A waiting entry with `replaces` already holds a place, that of the notification it takes
    // over.
    return e.stage != Stage::Waiting || e.replaces != 0;
  });
  for (Entry& e : entries_) {
    if (e.stage != Stage::Waiting || e.icon_pending || e.after != 0) continue;
    // With 256 places taken a new notification stays waiting, but a replacement still goes, since
    // it adds none. Hence the loop skips an entry here and does not stop.
    if (e.replaces == 0) {
      if (on_desktop >= kMaxOpen) continue;
      ++on_desktop;
    }
    e.stage = Stage::Sending;
    out.push_back(Send{e.serial, e.replaces});
  }
}

void NotificationBook::on(const PageShows& e, std::vector<Effect>& out) {
  if (service_ == Service::Missing) {
    out.push_back(CloseInPage{e.serial});
    return;
  }
  Entry entry{.serial = e.serial, .tag = e.tag, .icon_pending = e.icon_pending};
  const auto same_tag = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& old) {
    // An open tag belongs to one entry at most, because a replaced entry is erased or loses
    // `page_open`. Entries without a tag never match.
    return !e.tag.empty() && old.page_open && old.tag == e.tag;
  });
  if (same_tag != entries_.end()) {
    // The engine has told the page that the old one closed; on the desktop the new one takes its
    // place, as soon as the old one has a number.
    Entry& old = *same_tag;
    out.push_back(Forget{old.serial});
    switch (old.stage) {
      case Stage::Waiting:
        // The old entry never reached the desktop, so the new one inherits its place in the chain,
        // whichever of the two links it had.
        entry.replaces = old.replaces;
        entry.after = old.after;
        erase(old.serial);
        break;
      case Stage::Sending:
        // Say serial 1 is being sent when 2 comes with its tag: 2 gets after = 1. When the service
        // answers 1 with number 7, 2 gets replaces = 7 and goes out as Send{2, 7}.
        entry.after = old.serial;
        old.page_open = false;
        break;
      case Stage::Shown:
        entry.replaces = old.id;
        erase(old.serial);
        break;
    }
  }
  entries_.push_back(std::move(entry));
  // Each round ends one open entry, by erasing it or clearing `page_open`, so the loop finishes.
  // The new entry is last in the vector and is not the one closed.
  for (;;) {
    const auto open = std::count_if(entries_.begin(), entries_.end(), [](const Entry& x) { return x.page_open; });
    if (static_cast<std::size_t>(open) <= kMaxOpen) break;
    Entry& oldest = *std::find_if(entries_.begin(), entries_.end(), [](const Entry& x) { return x.page_open; });
    end(oldest, CloseInPage{oldest.serial}, out);
  }
  send_what_may_go(out);
}

void NotificationBook::on(const IconReady& e, std::vector<Effect>& out) {
  if (Entry* entry = find_serial(e.serial)) entry->icon_pending = false;
  send_what_may_go(out);
}

void NotificationBook::on(const PageCloses& e, std::vector<Effect>& out) {
  Entry* entry = find_serial(e.serial);
  // An entry that is no longer open has had its page effect already; a second one must not follow.
  if (!entry || !entry->page_open) return;
  end(*entry, Forget{e.serial}, out);
  send_what_may_go(out);
}

void NotificationBook::on(const DesktopAnswered& e, std::vector<Effect>& out) {
  if (e.id == 0) return on(SendingFailed{e.serial}, out);
  Entry* entry = find_serial(e.serial);
  // An answer that comes after ServiceGone finds no entry and changes nothing.
  if (!entry || entry->stage != Stage::Sending) return;
  // An open entry has no heir, as gaining one clears `page_open`. The count of taken places stays
  // the same too, so nothing else can go now.
  if (entry->page_open) {
    entry->stage = Stage::Shown;
    entry->id = e.id;
    out.push_back(ShowInPage{e.serial});
    return;
  }
  // The page was done with it while the service was busy.
  if (Entry* heir = heir_of(e.serial)) {
    heir->after = 0;
    heir->replaces = e.id;
  } else {
    out.push_back(CloseOnDesktop{e.id});
  }
  erase(e.serial);
  send_what_may_go(out);
}

void NotificationBook::on(const SendingFailed& e, std::vector<Effect>& out) {
  Entry* entry = find_serial(e.serial);
  if (!entry || entry->stage != Stage::Sending) return;
  // What it was to replace may still be shown.
  if (entry->replaces != 0) out.push_back(CloseOnDesktop{entry->replaces});
  if (entry->page_open) out.push_back(CloseInPage{e.serial});
  // The heir has nothing left to replace and goes out as a new notification, subject to the limit.
  if (Entry* heir = heir_of(e.serial)) heir->after = 0;
  erase(e.serial);
  send_what_may_go(out);
}

void NotificationBook::on(const DesktopClosed& e, std::vector<Effect>& out) {
  // When the close was asked for by end(), the entry is already gone and the page hears nothing
  // more.
  if (Entry* entry = find_id(e.id)) {
    out.push_back(CloseInPage{entry->serial});
    erase(entry->serial);
  }
  for (Entry& waiting : entries_)
    if (waiting.stage == Stage::Waiting && waiting.replaces == e.id) waiting.replaces = 0;
  send_what_may_go(out);
}

void NotificationBook::on(const ActivationTokenGiven& e, std::vector<Effect>&) {
  if (Entry* entry = find_id(e.id)) entry->activation_token = e.token;
}

// The entry stays until the desktop closes it. Its token is taken out with the click, so a second
// click does not carry it again.
void NotificationBook::on(const DesktopClicked& e, std::vector<Effect>& out) {
  if (Entry* entry = find_id(e.id))
    out.push_back(ClickInPage{entry->serial, std::exchange(entry->activation_token, {})});
}

void NotificationBook::on(const ServiceGone&, std::vector<Effect>& out) {
  // What waits to be sent goes to the next service; what the old one had or was given is gone.
  for (const Entry& e : entries_)
    if (e.stage != Stage::Waiting && e.page_open) out.push_back(CloseInPage{e.serial});
  std::erase_if(entries_, [](const Entry& e) { return e.stage != Stage::Waiting; });
  // The old numbers mean nothing to the next service, and the predecessors were just erased: an
  // entry that kept its `after` would wait for an answer that never comes.
  for (Entry& e : entries_) {
    e.replaces = 0;
    e.after = 0;
  }
  send_what_may_go(out);
}

void NotificationBook::on(const ServiceChanged& e, std::vector<Effect>& out) {
  service_ = e.service;
  if (service_ == Service::Missing) {
    for (const Entry& entry : entries_)
      if (entry.page_open) out.push_back(CloseInPage{entry.serial});
    // Entries the page was done with go silently. While the service is missing, PageShows adds no
    // new ones.
    entries_.clear();
  }
  send_what_may_go(out);
}

}  // namespace oru::notifications
