#pragma once

#include <QWebEnginePage>

namespace torlu::shell {

// A page that loads the shell's own page once and stays on it: navigation elsewhere and new
// windows are refused, so nothing but the embedded interface ever runs next to the bridge. Its
// later navigations are refused too, reloads and history moves among them: a desktop window has
// nowhere to go back to, and the engine's renderer, which serves all three windows, can spin for
// good in a page reloaded seconds after its load.
class AppWebPage final : public QWebEnginePage {
  public:
    using QWebEnginePage::QWebEnginePage;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

  private:
    bool loading_started_ = false;
};

}  // namespace torlu::shell
