// The permission prompt's bar: a strip above the page with the question and three answers.
// Nothing in it takes the keyboard focus, so a game keeps its keys while the bar is shown.
#include <QHBoxLayout>

#include "window_shell/internal.h"

namespace oru::shell {

namespace {
// The splash page's colours: background, text and accent.
constexpr const char* kBarStyle = R"(
  QFrame#promptBar { background: #24242c; border-bottom: 1px solid #30303a; }
  QLabel { color: #fefefe; font-size: 14px; }
  QPushButton { color: #fefefe; border: none; border-radius: 6px; padding: 6px 16px; font-size: 14px; }
  QPushButton#allow { background: #5f4cfe; }
  QPushButton#block { background: #3a3a44; }
  QToolButton { color: #9ca3af; border: none; font-size: 18px; padding: 0 8px; }
)";
}  // namespace

PromptBarWidget::PromptBarWidget(QWidget* parent) : QFrame(parent) {
  setObjectName("promptBar");
  setStyleSheet(kBarStyle);
  setFocusPolicy(Qt::NoFocus);
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);  // the origin is the page's text, never markup
  message_->setWordWrap(true);
  allow_ = new QPushButton(this);
  allow_->setObjectName("allow");
  block_ = new QPushButton(this);
  block_->setObjectName("block");
  close_ = new QToolButton(this);
  close_->setText(QString::fromUtf8("×"));
  for (QWidget* w : std::initializer_list<QWidget*>{message_, allow_, block_, close_}) w->setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 8, 8);
  row->setSpacing(8);
  row->addWidget(message_, 1);
  row->addWidget(allow_);
  row->addWidget(block_);
  row->addWidget(close_);
  connect(allow_, &QPushButton::clicked, this, [this] { answer(PromptChoice::Allow); });
  connect(block_, &QPushButton::clicked, this, [this] { answer(PromptChoice::Block); });
  connect(close_, &QToolButton::clicked, this, [this] { answer(PromptChoice::NotNow); });
  hide();
}

void PromptBarWidget::ask(const PromptBar& bar, std::function<void(PromptChoice)> chosen) {
  message_->setText(QString::fromStdString(bar.message));
  allow_->setText(QString::fromStdString(bar.allow));
  block_->setText(QString::fromStdString(bar.block));
  close_->setToolTip(QString::fromStdString(bar.not_now));
  close_->setAccessibleName(QString::fromStdString(bar.not_now));
  chosen_ = std::move(chosen);
  show();
}

void PromptBarWidget::page_gone() {
  if (chosen_) answer(PromptChoice::PageGone);
}

void PromptBarWidget::answer(PromptChoice choice) {
  hide();
  // The answer may show the next question at once: take this one's callback first.
  if (auto chosen = std::exchange(chosen_, nullptr)) chosen(choice);
}

}  // namespace oru::shell
