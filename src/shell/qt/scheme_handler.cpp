/*
 * Serves the shell's own pages over a custom URL scheme. The scheme is registered before the
 * application exists, and page_url builds addresses on it. PageSchemeHandler answers each request
 * by looking up its decoded path in the asset table and replying with the body and content type.
 * It refuses anything other than a GET on the shell's own origin.
 */
#include "shell/qt/scheme_handler.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "shell/config/app_identity.h"
#include "shell/config/asset_serving.h"
#include "shell/qt/qt_text.h"

namespace torlu::shell {

void register_page_scheme() {
    QWebEngineUrlScheme scheme(QByteArray(kPageScheme.data(), kPageScheme.size()));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Module scripts and fonts are fetched in CORS mode, which a custom scheme only allows
    // when it says so.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl page_url(std::string_view relative) {
    return QUrl(to_qstring(kPageScheme) + "://" + to_qstring(kPageHost) + "/" +
                to_qstring(relative));
}

bool is_page_origin(const QUrl& url) {
    // An explicit port would make a different origin, so only the portless form counts.
    // Registering the scheme with PortUnspecified keeps the shell's own addresses without one.
    return url.scheme() == to_qstring(kPageScheme) && url.host() == to_qstring(kPageHost) &&
           url.port() == -1;
}

PageSchemeHandler::PageSchemeHandler(const ShellContext& context, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), context_(context) {}

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != "GET" || !is_page_origin(job->requestUrl())) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QByteArray path = job->requestUrl().path(QUrl::FullyDecoded).toUtf8();
    auto served = serve_asset(context_.assets, std::string_view(path.data(), path.size()),
                              context_.content_security_policy);
    if (!served) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer's parent is the job, so the reply body lives exactly as long as the request and
    // is freed with it.
    auto* body = new QBuffer(job);
    body->setData(served->body.data(), static_cast<qsizetype>(served->body.size()));
    job->reply(QByteArray::fromStdString(served->content_type), body);
}

}  // namespace torlu::shell
