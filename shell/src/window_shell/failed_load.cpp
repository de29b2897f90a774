// A failed top-level load: the program decides whether the offline page takes the place of the
// engine's error document. Until it has, that document shows only the page's background, so
// that the engine's page does not flash up before the local one.
#include <QColor>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <nlohmann/json.hpp>

#include "navigation/load_failure.h"
#include "window_shell/engine_address.h"
#include "window_shell/failed_load.h"
#include "window_shell/page_scripts.h"

namespace oru::shell {

namespace {

// Every error document of this engine has this address, whatever load failed; a script that
// acts on one first checks that the frame still shows it.
constexpr const char* kIfErrorDocument = "if (location.href === 'chrome-error://chromewebdata/') ";

constexpr const char* kShowErrorDocument = "document.documentElement.setAttribute('data-ludora-decided', '');";

void run_on_error_document(QWebEnginePage* page, const std::string& script) {
  // The page's own scripts never see the program's.
  page->runJavaScript(QString::fromStdString(kIfErrorDocument + script), QWebEngineScript::ApplicationWorld);
}

}  // namespace

void hold_error_documents(QWebEnginePage* page) {
  QWebEngineScript script;
  script.setName(QStringLiteral("ludora-error-document"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // The engine runs no other world's scripts in its error documents.
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(page_script(page_scripts::File::ErrorDocumentHold) + "('" + page->backgroundColor().name() +
                       "');");
  page->scripts().insert(script);
}

std::optional<navigation::EngineReport> failed_load_report(const QWebEngineLoadingInfo& info) {
  if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return std::nullopt;
  using Kind = navigation::LoadError::Kind;
  navigation::EngineReport report;
  report.event = navigation::EngineEvent::LoadFailed;
  report.address = parse_engine_url(info.url());
  // Every domain but the HTTP status one carries the engine's network error number.
  report.load_error = {info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain ? Kind::HttpStatus : Kind::Network,
                       info.errorCode()};
  return report;
}

void show_error_document(QWebEnginePage* page) { run_on_error_document(page, kShowErrorDocument); }

// Qt cannot load an address in place of the current history entry, but the error document can
// replace itself; then Back never leads to it, and the offline page replaces itself in turn.
void replace_error_document_with_offline_page(QWebEnginePage* page) {
  run_on_error_document(page, "location.replace(" + nlohmann::json(navigation::offline_page_address()).dump() + ");");
}

}  // namespace oru::shell
