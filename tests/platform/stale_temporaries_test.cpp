#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/file_replace.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

// Only what our own interrupted writes leave goes, and only once no write can still be under way.
TEST(StaleTemporaries, OnlyOldFilesWithOurTemporaryNameAreRemoved) {
    testing::TempDir dir;
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {".tmpAb12Z9", true, true},   {".tmp000000", true, true},   {".tmpYoung1", false, false},
        {".tmpAb12Z", true, false},   {".tmpAb12Z9x", true, false}, {".tmpAb-2Z9", true, false},
        {"x.tmpAb12Z9", true, false}, {".TMPzz9999", true, false},  {"torlu.db", true, false},
    };
    for (const auto& c : cases) {
        std::ofstream(dir / c.name) << "x";
        if (c.old) {
            fs::last_write_time(dir / c.name, long_ago);
        }
    }
    fs::create_directories(dir / ".tmpFolder" / "inside");
    // A folder's time cannot be set through std::filesystem on Windows; it need not be old there.
    std::error_code not_everywhere;
    fs::last_write_time(dir / ".tmpFolder", long_ago, not_everywhere);

    remove_stale_temporary_files(dir.path(), std::chrono::seconds(60));

    for (const auto& c : cases) {
        EXPECT_NE(fs::exists(dir / c.name), c.removed) << c.name;
    }
    EXPECT_TRUE(fs::exists(dir / ".tmpFolder" / "inside")) << "a folder is not a leftover";
    remove_stale_temporary_files(dir / "missing", std::chrono::seconds(60));
}

}  // namespace
}  // namespace torlu::platform
