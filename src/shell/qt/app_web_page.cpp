#include "shell/qt/app_web_page.h"

#include "shell/qt/scheme_handler.h"

namespace torlu::shell {

bool AppWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    return is_page_origin(url);
}

QWebEnginePage* AppWebPage::createWindow(WebWindowType) {
    return nullptr;
}

}  // namespace torlu::shell
