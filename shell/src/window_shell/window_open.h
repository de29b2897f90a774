#pragma once
#include <QObject>
#include <QString>
#include <functional>

class QWebEnginePage;

namespace oru::shell {

// window.open of the top-level document (window_open.cpp): the engine is left to refuse what
// frames open without the user (JavascriptCanOpenWindows off), and the top-level document's
// requests reach the program at once, with that document's origin.
class WindowOpens : public QObject {
 public:
  // Opens `address` for the top-level document of origin `opener` (the page's own rule).
  using Open = std::function<void(const QString& address, const QString& opener)>;
  WindowOpens(QWebEnginePage* page, Open open);
  // A console message of the page: true when it was a request of the program's script.
  bool take_request(const QString& message);

 private:
  const Open open_;
  const QString request_mark_;  // begins every request; known to the program's isolated world only
};

}  // namespace oru::shell
