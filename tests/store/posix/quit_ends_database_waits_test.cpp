#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/change_waits.h"
#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "store/file_check.h"
#include "support/temp_dir.h"
#include "support/write_lock_holding_child.h"

namespace torlu::store {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::DatabaseHold;

DbResult<void> read_settings(Connection& connection) {
    auto statement = connection.prepare("SELECT count(*) FROM user_settings");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (auto row = statement->step(); !row) {
        return std::unexpected(row.error());
    }
    return {};
}

DbResult<void> open_and_read(Database& database) {
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    return read_settings(*connection);
}

// The application's database as the running program has it: its changes' waits followed, which
// say when it quits.
struct AppDatabase {
    AppDatabase(const platform::Environment& env, ChangeWaits& waits) : database(env) {
        database.follow_change_waits(&waits);
    }
    Database database;
};

class QuitEndsDatabaseWaitsTest : public ::testing::Test {
  protected:
    QuitEndsDatabaseWaitsTest() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", file.string());
        // The file and its tables exist before another process takes hold of it.
        Database setup(env);
        auto opened = setup.open();
        EXPECT_TRUE(opened) << opened.error();
    }

    testing::TempDir dir;
    std::filesystem::path file = dir / "torlu.db";
    platform::FakeEnvironment env;
    std::atomic<bool> shutting_down{false};
    ChangeWaits waits{shutting_down};
};

// One way the program waits for the database, made ready before another process holds it.
struct DatabaseWait {
    const char* name;
    std::function<DbResult<void>()> run;
};

// Another process keeps the database in exclusive locking mode (as a busy collector can) while
// the program opens it, checks its tables and reads. Each waits for the holder until the program
// quits, then gives up at once, however long the busy timeout would have let it wait. (No
// connection of the program's own stays open meanwhile: in write-ahead-log mode an open one, a
// kept one included, keeps such a holder out.)
TEST_F(QuitEndsDatabaseWaitsTest, EveryWaitForAHeldDatabaseEndsAtQuit) {
    // The start's first open: it sets the connection up and checks the tables.
    AppDatabase first(env, waits);
    // An open after others that found the file set up; its read waits.
    AppDatabase later(env, waits);
    ASSERT_TRUE(open_and_read(later.database));
    ASSERT_TRUE(open_and_read(later.database));
    // A look at the file as it is, as the pages' database check makes.
    AppDatabase looking(env, waits);
    // A change's open in its turn, which draws on the change's one wait.
    AppDatabase changing(env, waits);

    const std::vector<DatabaseWait> database_waits = {
        {"a first open", [&] { return open_and_read(first.database); }},
        {"a later open", [&] { return open_and_read(later.database); }},
        {"a look at the file as it is",
         [&]() -> DbResult<void> {
             auto look = looking.database.open_existing();
             if (!look) {
                 return std::unexpected(look.error());
             }
             return check_database_file(*look);
         }},
        {"a change's open in its turn",
         [&] {
             waits.begin_turn(ChangeWaits::Clock::now());
             auto opened = open_and_read(changing.database);
             waits.end_turn();
             return opened;
         }},
    };

    testing::WriteLockHoldingChild collector(TORLU_WRITE_LOCK_PROBE, file, 20s,
                                             DatabaseHold::exclusive);
    std::vector<std::future<std::pair<DbResult<void>, Clock::time_point>>> answers;
    for (const DatabaseWait& wait : database_waits) {
        answers.push_back(std::async(std::launch::async, [&wait] {
            auto answer = wait.run();
            return std::make_pair(std::move(answer), Clock::now());
        }));
    }
    // Well within the busy timeout (5 s): every one still waits for the holder.
    std::this_thread::sleep_for(500ms);
    for (std::size_t i = 0; i < answers.size(); ++i) {
        EXPECT_EQ(answers[i].wait_for(0s), std::future_status::timeout)
            << database_waits[i].name << " did not wait for the holder";
    }
    const auto quit_at = Clock::now();
    shutting_down = true;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(database_waits[i].name);
        auto [answer, answered_at] = answers[i].get();
        EXPECT_FALSE(answer) << "went through while the database was held";
        // At once, with room for a busy machine; the busy timeout would end it 4.5 s later.
        EXPECT_LT(answered_at - quit_at, 1500ms);
    }
    collector.let_go();
}

}  // namespace
}  // namespace torlu::store
