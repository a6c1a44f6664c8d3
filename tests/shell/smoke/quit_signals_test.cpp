#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QScopeGuard>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "shell/smoke/devtools_page.h"
#include "shell/smoke/real_launch.h"
#include "store/database.h"
#include "support/lock_holding_child.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"
#include "support/write_lock_holding_child.h"

namespace torlu::shell {
namespace {

namespace fs = std::filesystem;
using testing::DevToolsPage;

// The Morning Report's once-a-day marker: page data a sudden end used to lose.
const QString kMarkerKey = "torlu_last_morning_brief_date";

// A launch with every user folder in a folder of its own, its pages reached by remote debugging,
// and the same folders as the test itself finds them.
struct DebuggableLaunch {
    DebuggableLaunch()
        : port(torlu::testing::free_loopback_port()),
          env(torlu::testing::launch_environment(
              dir.path(), torlu::testing::private_runtime_folder(dir / "run"))) {
        env.insert("QTWEBENGINE_REMOTE_DEBUGGING", QStringLiteral("127.0.0.1:%1").arg(port));
        paths.set("LOCALAPPDATA", env.value("LOCALAPPDATA").toStdString());
    }

    torlu::testing::TempDir dir;
    quint16 port;
    QProcessEnvironment env;
    platform::FakeEnvironment paths;
};

struct Stop {
    int number;
    const char* name;
};

// Each launch reads what the previous one stored just before it was stopped, then stores a new
// value and is stopped by the next signal; the last launch only reads.
TEST(ShellQuit, StopSignalsQuitLikeTheTrayAndKeepWhatThePagesStored) {
    DebuggableLaunch setup;
    auto& [dir, port, env, paths] = setup;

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

// Changes the page asked for wait behind another process's hold of the policy when the stop
// comes: the process ends within about the one wait it was in, not one wait per change, and the
// changes not yet started are dropped, leaving the policy file as it was.
TEST(ShellQuit, AStopWithChangesWaitingBehindAnotherWriterEndsPromptly) {
    DebuggableLaunch setup;
    auto& [dir, port, env, paths] = setup;

    QProcess app;
    app.setProcessEnvironment(env);
    app.start(TORLU_EXECUTABLE, {});
    ASSERT_TRUE(app.waitForStarted());
    auto page = DevToolsPage::connect(port, "torlu://localhost/index.html");
    ASSERT_TRUE(page) << app.readAllStandardError().toStdString();
    const fs::path policy = policy::policy_path(paths);
    const std::string before = platform::read_file(policy).value_or("<no file>");
    fs::create_directories(policy::policy_lock_path(paths).parent_path());
    {
        torlu::testing::LockHoldingChild other_writer(policy::policy_lock_path(paths));
        ASSERT_TRUE(page->evaluate(QStringLiteral(
            "for (let i = 0; i < 12; ++i) {"
            "  window.__TORLU__.invoke('set_capture_paused', {minutes: 60}).catch(() => {});"
            "} true")))
            << page->last_error();
        // The first change is waiting for the holder by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto stopped_at = std::chrono::steady_clock::now();
        ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
        ASSERT_TRUE(app.waitForFinished(30000));
        const auto took = std::chrono::steady_clock::now() - stopped_at;
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
        // The one wait's bound, and the windows' and the web profile's own end: one wait per
        // change would be 24 s.
        EXPECT_LT(took, (policy::kPolicyLockWait + std::chrono::seconds(4)) *
                            torlu::testing::kSanitizerSlowdown);
    }
    EXPECT_EQ(platform::read_file(policy).value_or("<no file>"), before);
}

// Another process keeps the database in exclusive locking mode from before the start, as a busy
// collector can: every read of the pages waits for it. A stop then ends the program within about
// the two seconds any quit takes, not once the reads in flight have each sat out the busy
// timeout.
TEST(ShellQuit, AStopEndsPromptlyWhileAnotherProcessHoldsTheDatabase) {
    DebuggableLaunch setup;
    auto& [dir, port, env, paths] = setup;
    store::Database database(paths);
    {
        // The file and its tables, as a collector that ran before leaves them.
        auto opened = database.open();
        ASSERT_TRUE(opened) << opened.error();
    }
    torlu::testing::WriteLockHoldingChild collector(
        TORLU_WRITE_LOCK_PROBE, database.database_path(), std::chrono::minutes(2),
        torlu::testing::DatabaseHold::exclusive);
    // Whatever the outcome, the holder goes with the test rather than after its whole hold.
    const auto let_go = qScopeGuard([&collector] { collector.let_go(); });
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(TORLU_EXECUTABLE, {});
    ASSERT_TRUE(app.waitForStarted());
    auto page = DevToolsPage::connect(port, "torlu://localhost/index.html", 60000);
    ASSERT_TRUE(page) << app.readAllStandardError().toStdString();
    // The page's first reads are waiting for the holder by now.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto stopped_at = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(app.processId()), SIGTERM), 0);
    const bool ended = app.waitForFinished(60000);
    const auto took = std::chrono::steady_clock::now() - stopped_at;
    ASSERT_TRUE(ended);
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    // About two seconds, with room for a busy machine; a read waits up to 5 s for each statement.
    EXPECT_LT(took, std::chrono::seconds(6) * torlu::testing::kSanitizerSlowdown);
}

}  // namespace
}  // namespace torlu::shell
