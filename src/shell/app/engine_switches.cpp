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

}  // namespace

void add_engine_switches() {
    QByteArray flags = qgetenv(kEngineFlagsVariable).trimmed();
    if (!flags.isEmpty()) {
        flags.append(' ');
    }
    flags.append(kEngineSwitches);
    qputenv(kEngineFlagsVariable, flags);
}

}  // namespace torlu::shell
