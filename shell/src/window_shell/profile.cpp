// The web view's profile and the local content scheme.
#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include "config/folders.h"
#include "content/answer.h"
#include "content/policy.h"
#include "diagnostics/standard_error.h"
#include "navigation/classify.h"
#include "window_shell/app_state.h"
#include "window_shell/engine_address.h"
#include "window_shell/platform.h"
#include "window_shell/profile.h"

namespace oru::shell {

// Answers every request to app://localhost from the content store; the scheme's other
// hosts are no origin of ours and get nothing.
class SchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  SchemeHandler(content::ContentPolicy policy, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), policy_(std::move(policy)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const auto parsed = parse_engine_url(job->requestUrl());
    // An address that doesn't parse is denied together with the foreign hosts, before the content
    // store is asked.
    if (!parsed || !navigation::is_local_address(*parsed)) {
      job->fail(QWebEngineUrlRequestJob::RequestDenied);
      return;
    }
    content::LocalAnswer answer = content::answer_local_request(address_text(job->requestUrl()), policy_);
    std::string content_type;
    std::string csp;
    for (const auto& [name, value] : answer.headers) {
      // The type is picked out because reply() takes it as an argument of its own, which is also
      // why the loop below leaves it out of the extra headers.
      if (name == "Content-Type") content_type = value;
      if (name == "Content-Security-Policy") csp = value;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // A multi-hash keeps several headers of the same name, where a plain hash would keep the last.
    QMultiHash<QByteArray, QByteArray> headers;
    for (const auto& [name, value] : answer.headers)
      if (name != "Content-Type") headers.insert(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    job->setAdditionalResponseHeaders(headers);
#else
    // This engine cannot send response headers from a scheme handler: the page's policy
    // travels inside the document instead, where Chromium enforces it just the same.
    if (!csp.empty()) answer.body = content::insert_policy_meta(std::move(answer.body), csp);
#endif
    // The job owns the buffer: the engine reads it after this method has returned, so it must not
    // be a local object.
    auto* body = new QBuffer(job);
    body->setData(QByteArray::fromStdString(answer.body));
    job->reply(QByteArray::fromStdString(content_type), body);
  }

 private:
  content::ContentPolicy policy_;
};

// Has to run before make_profile, as the engine takes in custom schemes only while it starts up.
void register_local_scheme() {
  QWebEngineUrlScheme scheme(QByteArray(navigation::kLocalScheme.data(), qsizetype(navigation::kLocalScheme.size())));
  // With the Host syntax an address has a host but no port, so the scheme and host alone make the
  // origin.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure gives the pages a secure context, as https would; CorsEnabled lets them make CORS
  // requests to the scheme.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// Picks the storage in order: incognito wins even where the entry names a data directory, then
// comes that directory, then the folder derived from the identifier. The profile is kept in the
// app state and also returned.
QWebEngineProfile* make_profile(const AppHandle& app, const config::WindowEntry& entry) {
  AppState& s = *app.state;
  const config::AppConfig& c = s.context.config;
  const QString storage_name = QString::fromStdString(c.identifier);
  if (entry.incognito) {
    // A profile made without a name is off the record: cookies and storage stay in memory.
    s.profile = new QWebEngineProfile();
  } else if (auto folder = entry.data_directory ? std::optional<std::filesystem::path>(*entry.data_directory)
                                                      : config::data_folder(c.identifier)) {
    s.profile = new QWebEngineProfile(storage_name);
    s.profile->setPersistentStoragePath(QString::fromStdString(folder->string()));
    // The cache lies inside the data folder: for a folder /data/game it is /data/game/cache.
    s.profile->setCachePath(QString::fromStdString((*folder / "cache").string()));
  } else {
    // Without a folder the program still starts, but what the pages store is gone when it ends.
    diagnostics::write_error_line("failed to resolve the app local data directory");
    s.profile = new QWebEngineProfile();
  }
  paint_views(s.painting, *s.profile);
  if (entry.user_agent) s.profile->setHttpUserAgent(QString::fromStdString(*entry.user_agent));

  content::ContentPolicy policy;
  policy.window_origin = std::string(navigation::kLocalOrigin);
  policy.csp = c.security.csp;
  policy.extra_headers = c.security.headers;
  // The profile is the handler's parent because installing a handler doesn't hand over its
  // ownership.
  s.scheme_handler = new SchemeHandler(std::move(policy), s.profile);
  s.profile->installUrlSchemeHandler(QByteArray(navigation::kLocalScheme.data(), qsizetype(navigation::kLocalScheme.size())),
                                     s.scheme_handler);
  // The presenter is set only when the builder asked for notifications.
  if (s.builder.notifications) install_notifications(app, s.profile);
  return s.profile;
}

}  // namespace oru::shell
