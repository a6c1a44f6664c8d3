/*
 * Limits a page to a single main-frame load of the shell's origin and to no new windows.
 */
#include "shell/qt/app_web_page.h"

#include "shell/qt/scheme_handler.h"

namespace torlu::shell {

bool AppWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
    // The flag stays set after the first accepted load, so every later request is refused.
    if (loading_started_ || !is_main_frame || !is_page_origin(url)) {
        return false;
    }
    loading_started_ = true;
    return true;
}

QWebEnginePage* AppWebPage::createWindow(WebWindowType) {
    return nullptr;
}

}  // namespace torlu::shell
