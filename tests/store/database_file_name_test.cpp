#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fake/fake_environment.h"
#include "store/database.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

namespace torlu::store {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Relative database paths are resolved against the current folder, so each case runs inside a
// fresh one and puts the old one back afterwards.
using testing::CurrentFolder;

std::string stored_device_name(Database& database) {
    auto connection = database.open();
    if (!connection) {
        return "<" + connection.error() + ">";
    }
    auto statement = connection->prepare("SELECT device_name FROM user_settings WHERE id = 1");
    if (!statement) {
        return "<" + statement.error() + ">";
    }
    auto row = statement->step();
    if (!row || !*row) {
        return "<no row>";
    }
    return statement->column_text(0).value_or("<unreadable>");
}

// The variable names a file: SQLite's special names (URIs with their options, the in-memory
// database) are taken as plain relative paths, so the file is shared and its writes last.
TEST(DatabaseFileName, SpecialSqliteNamesAreOrdinaryFilesInTheCurrentFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "':' and '?' cannot stand in a Windows file name, so these names name no file";
#endif
    struct Case {
        const char* variable;
        const char* not_created;  // the file SQLite would have opened instead, if any
    };
    const Case cases[] = {
        {"file:shared.db?nolock=1", "shared.db"},
        {"file:shared.db?immutable=1", "shared.db"},
        {":memory:", nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        CurrentFolder inside(dir.path());
        platform::FakeEnvironment env;
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", c.variable);
        env.set("COMPUTERNAME", "DESK-1");
        Database database(env);
        {
            auto connection = database.open();
            ASSERT_TRUE(connection) << c.variable << ": " << connection.error();
            ASSERT_TRUE(connection->execute_batch("UPDATE user_settings SET device_name = 'kept'"))
                << c.variable;
        }
        EXPECT_EQ(stored_device_name(database), "kept") << c.variable;
        EXPECT_TRUE(fs::is_regular_file(dir / c.variable)) << c.variable;
        if (c.not_created != nullptr) {
            EXPECT_FALSE(fs::exists(dir / c.not_created)) << c.variable;
        }
    }
}

TEST(DatabaseFileName, OpenErrorNamesThePathAsConfigured) {
    TempDir dir;
    CurrentFolder inside(dir.path());
    fs::create_directories(dir / "taken.db");
    platform::FakeEnvironment env;
    env.set("LOCALAPPDATA", (dir / "appdata").string());
    env.set("ORVANE_TORLU_DB", "taken.db");
    Database database(env);
    auto failed = database.open();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "unable to open database file: taken.db");
}

}  // namespace
}  // namespace torlu::store
