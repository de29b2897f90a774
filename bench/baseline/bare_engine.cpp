// The floor for start-up, memory, idle CPU and game pages: Qt WebEngine with nothing around it.
// One 1280 × 800 window with one web view that loads the address given as the last
// argument; app://localhost answers from the same packed content as the program,
// with the path's content type and nothing more.
//   bare_engine [--software] <address>
// --software paints as the program does on a display that no GPU draws for: the engine
// composites in software, and Qt's software renderer is chosen once the engine's context
// exists. Without it, the engine's and Qt's defaults (OpenGL).
#include <QApplication>
#include <QBuffer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QQuickWindow>
#include <cstdio>
#include <cstring>
#include <string>

#include "content/content_type.h"
#include "content/store.h"

namespace {

class PackedContent : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    std::string path = job->requestUrl().path().toStdString();
    if (path.empty() || path == "/") path = "/index.html";
    const auto bytes = oru::content::lookup(path);
    if (!bytes) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* body = new QBuffer(job);
    body->setData(bytes->data(), static_cast<qsizetype>(bytes->size()));
    job->reply(QByteArray::fromStdString(std::string(oru::content::content_type(path, *bytes))), body);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool software = argc == 3 && std::strcmp(argv[1], "--software") == 0;
  if (argc != 2 && !software) {
    std::fputs("usage: bare_engine [--software] <address>\n", stderr);
    return 2;
  }
  if (software) {
    QByteArray switches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", switches + (switches.isEmpty() ? "" : " ") + "--disable-gpu-compositing");
  }
  QWebEngineUrlScheme scheme("app");
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);

  QApplication app(argc, argv);
  // A named profile keeps cookies and storage on disk, as any program showing a site must.
  QWebEngineProfile profile(QStringLiteral("bare-engine"));
  PackedContent content;
  profile.installUrlSchemeHandler("app", &content);
  if (software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

  QWebEngineView view;
  view.setPage(new QWebEnginePage(&profile, &view));
  view.resize(1280, 800);
  // Shown before the first load, as the program does: the engine does not time the paints of
  // a page that started loading hidden.
  view.show();
  view.load(QUrl(QString::fromLocal8Bit(argv[argc - 1])));
  return app.exec();
}
