#pragma once

#include <QWebEnginePage>

namespace torlu::shell {

// A page that stays on the shell's own pages: navigation elsewhere and new windows are refused,
// so nothing but the embedded interface ever runs next to the bridge.
class AppWebPage final : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace torlu::shell
