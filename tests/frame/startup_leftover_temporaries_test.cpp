/*
 * Checks that the startup sweep of interrupted temporaries reaches both the app data folder and
 * the folder the database lives in. In each folder, a temporary last written two minutes ago is
 * removed and one just written is kept.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "frame/startup/leftover_temporaries.h"
#include "support/test_context.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;

// The credential files are written beside the database, which may lie outside the data folder.
TEST(StartupLeftovers, BothTheDataFolderAndTheDatabaseFolderAreSwept) {
    testing::TestContext t;
    // The database is moved into its own "elsewhere" folder under the test directory, which is the
    // case the comment above the test describes.
    t.env.set("ORVANE_TORLU_DB", (t.dir / "elsewhere" / "torlu.db").string());
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    const fs::path folders[] = {t.database.app_data_dir(), t.database.database_folder()};
    for (const fs::path& folder : folders) {
        fs::create_directories(folder);
        std::ofstream(folder / ".tmpOld123") << "interrupted";
        // The backdated file counts as a leftover. The fresh one keeps its current write time,
        // standing for a temporary still being written.
        fs::last_write_time(folder / ".tmpOld123", long_ago);
        std::ofstream(folder / ".tmpNew123") << "under way";
    }

    remove_leftover_temporaries(t.database);

    for (const fs::path& folder : folders) {
        // The folder path is streamed into the message, so a failure names which folder the sweep
        // missed.
        EXPECT_FALSE(fs::exists(folder / ".tmpOld123")) << folder;
        EXPECT_TRUE(fs::exists(folder / ".tmpNew123")) << folder;
    }
}

}  // namespace
}  // namespace torlu
