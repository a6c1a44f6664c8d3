#include "shell/qt/qt_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "shell/qt/ui_thread.h"

namespace torlu::shell {
namespace {

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::expected<void, std::string> QtOpener::open(std::string_view target) {
    const QString text = to_qstring(target);
    // Only these two prefixes are web addresses; any other text is a path, even one that looks
    // like an address of another scheme.
    const bool web =
        text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
    const QUrl url = web ? QUrl(text, QUrl::StrictMode) : QUrl::fromLocalFile(text);
    const auto opened = run_on_ui_thread<bool>(
        [url]() -> std::expected<bool, std::string> {
            return url.isValid() && QDesktopServices::openUrl(url);
        },
        kUiThreadPatience);
    if (!opened) {
        return std::unexpected(opened.error());
    }
    if (!*opened) {
        return std::unexpected("cannot open " + std::string(target));
    }
    return {};
}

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
        kUiThreadPatience);
    if (!written) {
        return std::unexpected(written.error());
    }
    if (!*written) {
        return std::unexpected(std::string("the clipboard is not available"));
    }
    return {};
}

}  // namespace torlu::shell
