#include "shell/app/engine_switches.h"

#include <QByteArray>
#include <QtGlobal>

namespace torlu::shell {
namespace {

constexpr char kEngineFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// The three pages are one site: one renderer process serves them all, which saves a renderer's
// worth of memory per page and costs nothing they need (they never run side by side on heavy
// work).
constexpr char kEngineSwitches[] = "--process-per-site";

// Only what ends the engine (a fatal error) is written.
constexpr char kQuietLog[] = "--log-level=3";

bool user_chose_log(const QByteArray& flags) {
    return flags.contains("--log-level") || flags.contains("--enable-logging") ||
           flags.contains("--disable-logging");
}

}  // namespace

void add_engine_switches(bool quiet) {
    QByteArray flags = qgetenv(kEngineFlagsVariable).trimmed();
    const bool quiet_log = quiet && !user_chose_log(flags);
    if (!flags.isEmpty()) {
        flags.append(' ');
    }
    flags.append(kEngineSwitches);
    if (quiet_log) {
        flags.append(' ').append(kQuietLog);
    }
    qputenv(kEngineFlagsVariable, flags);
}

}  // namespace torlu::shell
