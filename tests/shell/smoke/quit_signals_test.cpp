#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <filesystem>

#include "shell/smoke/devtools_page.h"
#include "shell/smoke/real_launch.h"
#include "support/temp_dir.h"

namespace torlu::shell {
namespace {

namespace fs = std::filesystem;
using testing::DevToolsPage;

// The Morning Report's once-a-day marker: page data a sudden end used to lose.
const QString kMarkerKey = "torlu_last_morning_brief_date";

struct Stop {
    int number;
    const char* name;
};

// Each launch reads what the previous one stored just before it was stopped, then stores a new
// value and is stopped by the next signal; the last launch only reads.
TEST(ShellQuit, StopSignalsQuitLikeTheTrayAndKeepWhatThePagesStored) {
    torlu::testing::TempDir dir;
    const quint16 port = torlu::testing::free_loopback_port();
    QProcessEnvironment env = torlu::testing::launch_environment(
        dir.path(), torlu::testing::private_runtime_folder(dir / "run"));
    env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));

    const Stop stops[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    QString stored;
    const char* stopped_by = "";
    for (std::size_t launch = 0; launch <= std::size(stops); ++launch) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(TORLU_EXECUTABLE, {});
        ASSERT_TRUE(app.waitForStarted());
        auto page = DevToolsPage::connect(port, "torlu://localhost/index.html");
        ASSERT_TRUE(page) << app.readAllStandardError().toStdString();
        if (launch > 0) {
            const auto read =
                page->evaluate(QStringLiteral("localStorage.getItem('%1')").arg(kMarkerKey));
            ASSERT_TRUE(read) << page->last_error();
            EXPECT_EQ(read->toString().toStdString(), stored.toStdString())
                << "stored just before " << stopped_by;
        }
        if (launch == std::size(stops)) {
            app.terminate();
            app.waitForFinished(30000);
            break;
        }
        stored = QStringLiteral("2026-12-%1").arg(10 + launch);
        ASSERT_TRUE(page->evaluate(
            QStringLiteral("localStorage.setItem('%1', '%2'), true").arg(kMarkerKey, stored)))
            << page->last_error();

        const Stop& stop = stops[launch];
        stopped_by = stop.name;
        ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), stop.number), 0);
        ASSERT_TRUE(app.waitForFinished(30000)) << stop.name;
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << stop.name;
        EXPECT_EQ(app.exitCode(), 0)
            << stop.name << ": " << app.readAllStandardError().toStdString();
    }
}

}  // namespace
}  // namespace torlu::shell
