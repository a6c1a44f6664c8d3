// When the notes about drawing without a GPU are kept off the terminal, and the engine's log
// switch that goes with them.
#include "shell/app/drawing_notes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>
#include <optional>

#include "platform/fake/fake_environment.h"
#include "shell/app/engine_switches.h"

namespace torlu::shell {
namespace {

TEST(DrawingNotes, QuietOnlyWhereTheAppChoseSoftwareAndTheUserSetNoLoggingRules) {
    struct Case {
        bool drawn_in_software;
        std::optional<const char*> logging_rules;
        bool quiet;
    };
    const Case cases[] = {
        {true, std::nullopt, true},
        {true, "qt.qpa.*=true", false},
        {true, "", false},  // set, though empty: the user's choice
        {false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        platform::FakeEnvironment env;
        if (c.logging_rules) {
            env.set("QT_LOGGING_RULES", *c.logging_rules);
        }
        EXPECT_EQ(quiet_drawing_notes(env, c.drawn_in_software), c.quiet)
            << c.drawn_in_software << " " << c.logging_rules.value_or("(unset)");
    }
}

// The variable is the process's own: it is put back as the smoke suite's main set it.
TEST(EngineSwitches, QuietLogUnlessTheUserSetTheEngineLog) {
    const QByteArray kept = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    struct Case {
        const char* user;
        bool quiet;
        const char* expected;
    };
    const Case cases[] = {
        {"", true, "--process-per-site --log-level=3"},
        {"  --disable-gpu ", true, "--disable-gpu --process-per-site --log-level=3"},
        {"--log-level=0", true, "--log-level=0 --process-per-site"},
        {"--enable-logging=stderr", true, "--enable-logging=stderr --process-per-site"},
        {"--disable-gpu", false, "--disable-gpu --process-per-site"},
    };
    for (const Case& c : cases) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", c.user);
        add_engine_switches(c.quiet);
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(), c.expected) << c.user;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", kept);
}

}  // namespace
}  // namespace torlu::shell
