#include "window_shell/download_strip.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "window_shell/page_scripts.h"

namespace oru::shell {

namespace {

using downloads::RowState;

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Reached by Tab, never by a click; Enter presses it as Space does.
QPushButton* strip_button(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFocusPolicy(Qt::TabFocus);
  button->setAutoDefault(true);
  return button;
}

// A line's ×; hidden, it keeps its room, so that the lines' buttons stay in one column.
QPushButton* remove_button(downloads::Language language, QWidget* parent) {
  QPushButton* button = strip_button(QStringLiteral("×"), parent);
  button->setAccessibleName(q(downloads::remove_label(language)));
  button->setToolTip(button->accessibleName());
  QSizePolicy policy = button->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  button->setSizePolicy(policy);
  return button;
}

}  // namespace

DownloadStrip::DownloadStrip(downloads::Language language, Actions actions, QWidget* parent)
    : QFrame(parent), language_(language), actions_(std::move(actions)) {
  setObjectName("downloads");
  setAccessibleName(q(downloads::strip_name(language)));
  setFocusPolicy(Qt::NoFocus);
  setStyleSheet(page_script(page_scripts::File::DownloadStripStyle));
  rows_layout_ = new QVBoxLayout(this);
  rows_layout_->setContentsMargins(10, 4, 6, 4);
  rows_layout_->setSpacing(2);
  skipped_ = new QWidget(this);
  auto* skipped_line = new QHBoxLayout(skipped_);
  skipped_line->setContentsMargins(0, 0, 0, 0);
  skipped_text_ = new QLabel(skipped_);
  skipped_line->addWidget(skipped_text_, 1);
  skipped_remove_ = remove_button(language, skipped_);
  connect(skipped_remove_, &QPushButton::clicked, this, [this] { actions_.dismiss_skipped(); });
  skipped_line->addWidget(skipped_remove_);
  skipped_->hide();
  rows_layout_->addWidget(skipped_);
  hide();
}

DownloadStrip::Line DownloadStrip::make_line(downloads::RowKey key) {
  Line line;
  line.widget = new QWidget(this);
  auto* layout = new QHBoxLayout(line.widget);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new QVBoxLayout();
  column->setSpacing(1);
  line.text = new QLabel(line.widget);
  line.text->setTextFormat(Qt::PlainText);
  line.progress = new QProgressBar(line.widget);
  line.progress->setTextVisible(false);
  // In thousandths, so that large files fit an int; never the busy form, whose animation
  // would keep the window drawing.
  line.progress->setRange(0, 1000);
  column->addWidget(line.text);
  column->addWidget(line.progress);
  layout->addLayout(column, 1);
  line.action = strip_button({}, line.widget);
  connect(line.action, &QPushButton::clicked, this, [this, key] {
    auto it = lines_.find(key);
    if (it == lines_.end()) return;
    switch (it->second.does) {
      case downloads::RowControls::Cancel: actions_.cancel(key); break;
      case downloads::RowControls::OpenFolder: actions_.open_folder(key); break;
      case downloads::RowControls::Retry: actions_.retry(key); break;
    }
  });
  layout->addWidget(line.action);
  line.remove = remove_button(language_, line.widget);
  connect(line.remove, &QPushButton::clicked, this, [this, key] { actions_.dismiss(key); });
  layout->addWidget(line.remove);
  return line;
}

void DownloadStrip::update_line(Line& line, const downloads::Row& row) {
  const downloads::RowControls controls = downloads::row_controls(row.state, language_);
  line.does = controls.action;
  line.text->setText(q(downloads::row_text(row, language_)));
  const bool running = row.state == RowState::Running;
  line.progress->setVisible(running);
  if (running) line.progress->setValue(downloads::progress_thousandths(row.received, row.total));
  line.action->setText(q(controls.label));
  line.remove->setVisible(controls.removable);
}

void DownloadStrip::show_rows(const downloads::DownloadTracker& tracker) {
  QWidget* focused = focusWidget();
  const bool focus_inside = focused && isAncestorOf(focused);
  bool focus_lost = false;
  for (auto it = lines_.begin(); it != lines_.end();) {
    const bool kept = std::any_of(tracker.rows().begin(), tracker.rows().end(),
                                  [&](const downloads::Row& row) { return row.key == it->first; });
    if (kept) {
      ++it;
      continue;
    }
    focus_lost = focus_lost || (focus_inside && it->second.widget->isAncestorOf(focused));
    // Qt would hand the focus on to the next widget of the window, maybe the page.
    if (focus_inside && it->second.widget->isAncestorOf(focused)) focused->clearFocus();
    delete it->second.widget;
    it = lines_.erase(it);
  }
  // The tracker adds lines at the end and keeps their order.
  for (const downloads::Row& row : tracker.rows()) {
    auto [it, made] = lines_.try_emplace(row.key);
    if (made) {
      it->second = make_line(row.key);
      rows_layout_->addWidget(it->second.widget);
    }
    update_line(it->second, row);
  }
  if (tracker.skipped_count()) skipped_text_->setText(q(downloads::skipped_text(tracker.skipped_count(), language_)));
  skipped_->setVisible(tracker.skipped_count() > 0);
  has_lines_ = !tracker.rows().empty() || tracker.skipped_count() > 0;
  chain_focus();
  show_when_due();
  if (focus_lost || (focus_inside && !isAncestorOf(focusWidget()))) {
    switch (downloads::focus_after_strip_lost_it(isVisible(), !lines_.empty(), skipped_->isVisible())) {
      case downloads::StripFocus::FirstLine: lines_.begin()->second.action->setFocus(Qt::TabFocusReason); break;
      case downloads::StripFocus::SkippedCount: skipped_remove_->setFocus(Qt::TabFocusReason); break;
      case downloads::StripFocus::Page: actions_.focus_page(); break;
    }
  }
}

// Tab goes through the lines from the top, each line's buttons left to right.
void DownloadStrip::chain_focus() {
  QWidget* previous = skipped_remove_;
  for (auto& [key, line] : lines_) {  // keys grow with the lines' order
    for (QWidget* next : {static_cast<QWidget*>(line.action), static_cast<QWidget*>(line.remove)}) {
      setTabOrder(previous, next);
      previous = next;
    }
  }
}

void DownloadStrip::set_page_full_screen(bool on) {
  page_full_screen_ = on;
  show_when_due();
}

void DownloadStrip::show_when_due() {
  const bool visible = has_lines_ && !page_full_screen_;
  if (!visible && isAncestorOf(focusWidget())) actions_.focus_page();
  setVisible(visible);
}

void DownloadStrip::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    actions_.focus_page();
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace oru::shell
