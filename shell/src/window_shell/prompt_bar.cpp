// The permission prompt's bar: the question, how many more wait, and three answers, over the
// top of the page. It never takes the keyboard focus by itself, so a game keeps its keys while
// the bar is shown; F6 brings the focus to it (window_behaviour's panes), and its keys are
// window_behaviour::bar_key's.
#include "window_shell/prompt_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "window_behaviour/panes.h"
#include "window_shell/page_scripts.h"

namespace oru::shell {

namespace {
// As browsers hold a new prompt's buttons: long enough that a click or key aimed at the page
// before the bar showed lands nowhere.
constexpr int kArmingMs = 500;

window_behaviour::BarKey bar_key_of(const QKeyEvent& event) {
  using window_behaviour::BarKey;
  switch (event.key()) {
    case Qt::Key_Tab: return event.modifiers() & Qt::ShiftModifier ? BarKey::BackTab : BarKey::Tab;
    case Qt::Key_Backtab: return BarKey::BackTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return BarKey::Enter;
    case Qt::Key_Space: return BarKey::Space;
    case Qt::Key_Escape: return BarKey::Escape;
    default: return BarKey::Other;
  }
}

constexpr PromptChoice kChoices[] = {PromptChoice::Allow, PromptChoice::Block, PromptChoice::NotNow};
}  // namespace

PromptBarWidget::PromptBarWidget(QWidget* parent, QWidget* page_area) : QFrame(parent), page_area_(page_area) {
  setObjectName("promptBar");
  setStyleSheet(page_script(page_scripts::File::PromptBarStyle));
  setFocusPolicy(Qt::NoFocus);
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);  // the origin is the page's text, never markup
  message_->setWordWrap(true);
  waiting_ = new QLabel(this);
  waiting_->setObjectName("waiting");
  waiting_->setTextFormat(Qt::PlainText);
  auto* allow = new QPushButton(this);
  allow->setObjectName("allow");
  auto* block = new QPushButton(this);
  block->setObjectName("block");
  auto* close = new QToolButton(this);
  close->setText(QString::fromUtf8("×"));
  answers_ = {allow, block, close};
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 8, 8);
  row->setSpacing(8);
  row->addWidget(message_, 1);
  row->addWidget(waiting_);
  for (std::size_t i = 0; i < answers_.size(); ++i) {
    QAbstractButton* button = answers_[i];
    // Reached by the keyboard only (F6, then Tab): a click leaves the focus in the page.
    button->setFocusPolicy(Qt::TabFocus);
    button->installEventFilter(this);
    row->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, i] { answer(kChoices[i]); });
  }
  arming_.setSingleShot(true);
  arming_.setInterval(kArmingMs);
  connect(&arming_, &QTimer::timeout, this, &PromptBarWidget::arm);
  page_area_->installEventFilter(this);
  installEventFilter(this);
  hide();
}

void PromptBarWidget::ask(const PromptBar& bar, std::function<void(PromptChoice)> chosen) {
  waiting_->setText(QString::fromStdString(bar.waiting));
  waiting_->setVisible(!bar.waiting.empty());
  answers_[0]->setText(QString::fromStdString(bar.allow));
  answers_[1]->setText(QString::fromStdString(bar.block));
  answers_[2]->setToolTip(QString::fromStdString(bar.not_now));
  answers_[2]->setAccessibleName(QString::fromStdString(bar.not_now));
  // The same question again with a new count of those waiting keeps its answers as they are.
  const bool same_question = bar.same_question && isVisible();
  message_->setText(QString::fromStdString(bar.message));
  chosen_ = std::move(chosen);
  follow_page_area();
  if (same_question) return;
  const bool had_focus = has_focus_within();
  for (QAbstractButton* button : answers_) button->setEnabled(false);
  if (had_focus) setFocus(Qt::OtherFocusReason);
  show();
  raise();
  arming_.start();
}

void PromptBarWidget::arm() {
  const bool bar_had_focus = hasFocus();
  for (QAbstractButton* button : answers_) button->setEnabled(true);
  if (bar_had_focus) answers_[0]->setFocus(Qt::TabFocusReason);
}

void PromptBarWidget::take_focus() {
  if (answers_[0]->isEnabled())
    answers_[0]->setFocus(Qt::TabFocusReason);
  else
    setFocus(Qt::OtherFocusReason);
}

bool PromptBarWidget::has_focus_within() const {
  const QWidget* focused = QApplication::focusWidget();
  return focused && (focused == this || isAncestorOf(focused));
}

void PromptBarWidget::page_gone() {
  if (chosen_) answer(PromptChoice::PageGone);
}

void PromptBarWidget::give_focus_to_page() {
  if (has_focus_within()) page_area_->setFocus(Qt::OtherFocusReason);
}

void PromptBarWidget::answer(PromptChoice choice) {
  arming_.stop();
  give_focus_to_page();
  hide();
  // The answer may show the next question at once: take this one's callback first.
  if (auto chosen = std::exchange(chosen_, nullptr)) chosen(choice);
}

bool PromptBarWidget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == page_area_) {
    if (type == QEvent::Resize || type == QEvent::Move) follow_page_area();
    return QFrame::eventFilter(watched, event);
  }
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
    return QFrame::eventFilter(watched, event);
  const auto& key = static_cast<const QKeyEvent&>(*event);
  using Kind = window_behaviour::BarKeyAction::Kind;
  // The bar itself has the focus while its answers wait to take input: no answer has it.
  const auto found = std::find(answers_.begin(), answers_.end(), watched);
  const auto action = found == answers_.end()
                          ? window_behaviour::bar_key(bar_key_of(key), 0, 0)
                          : window_behaviour::bar_key(bar_key_of(key), static_cast<int>(found - answers_.begin()),
                                                      static_cast<int>(answers_.size()));
  const window_behaviour::BarKeyTaking taking = window_behaviour::bar_key_taking(bar_key_of(key), action);
  if (!taking.claimed) return QFrame::eventFilter(watched, event);
  // Claimed before any shortcut of the window sees it (Escape, Enter), and never the page's.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  // A key that acts on its release: its press is not the page's either, and the other way round.
  if ((type == QEvent::KeyRelease) != taking.on_release) return true;
  switch (action.kind) {
    case Kind::Focus: answers_[static_cast<std::size_t>(action.answer)]->setFocus(Qt::TabFocusReason); break;
    case Kind::Choose: answer(kChoices[action.answer]); break;
    case Kind::NotNow: answer(PromptChoice::NotNow); break;
    case Kind::PassOn: break;
  }
  return true;
}

void PromptBarWidget::follow_page_area() {
  const QRect area = page_area_->geometry();
  const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(area.width()) : sizeHint().height();
  setGeometry(area.x(), area.y(), area.width(), height);
}

}  // namespace oru::shell
