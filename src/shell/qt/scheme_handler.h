#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <string_view>

#include "shell/config/shell_context.h"

namespace torlu::shell {

// Registers the page scheme as secure and local, with the host syntax, so pages served from it
// are a secure context with their own origin. Must run before the application object exists.
void register_page_scheme();

// torlu://localhost/ followed by `relative` (a page path with its query).
QUrl page_url(std::string_view relative);

// True for addresses of the shell's own pages (scheme and host, any path).
bool is_page_origin(const QUrl& url);

// Answers every request of the page scheme from the embedded asset table.
class PageSchemeHandler final : public QWebEngineUrlSchemeHandler {
  public:
    PageSchemeHandler(const ShellContext& context, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    const ShellContext& context_;
};

}  // namespace torlu::shell
