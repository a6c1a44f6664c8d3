/*
 * Puts text on the system clipboard by running the write on the UI thread. Both a failed hand-off
 * and a missing clipboard become error texts.
 */
#include "shell/qt/qt_services.h"

#include <QClipboard>
#include <QGuiApplication>

#include "shell/qt/qt_text.h"
#include "shell/qt/ui_thread.h"

namespace torlu::shell {

std::expected<void, std::string> QtClipboard::write_text(std::string_view text) {
    const auto written = run_on_ui_thread<bool>(
        [value = to_qstring(text)]() -> std::expected<bool, std::string> {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard == nullptr) {
                return false;
            }
            clipboard->setText(value);
            return true;
        },
        kUiThreadPatience, quitting_);
    if (!written) {
        return std::unexpected(written.error());
    }
    // False means Qt had no clipboard object. A failed run, from quitting or from the timeout, has
    // already been returned above.
    if (!*written) {
        return std::unexpected(std::string("the clipboard is not available"));
    }
    return {};
}

}  // namespace torlu::shell
