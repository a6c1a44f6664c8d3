#include "platform/private_file.h"

#include <gtest/gtest.h>

#include "platform/path_text.h"
#include "support/folder_entries.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

using testing::folder_entries;

TEST(PrivateFile, FailedWritesNameTheirStepAndLeaveTheTargetAndNoTemporary) {
    testing::TempDir dir;
    // A folder in the target's place: the last step, the replace, fails.
    fs::create_directories(dir / "target" / "inside");
    auto replaced = write_private_file(dir / "target", "new");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().step, PrivateWriteStep::Replace);
    EXPECT_TRUE(fs::is_directory(dir / "target" / "inside"));
    EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"});
    EXPECT_EQ(read_private_file(dir / "target", 1024).error().failure,
              PrivateReadFailure::Unreadable);

    // No folder at all: the temporary file cannot be made, and no folder is made either.
    const fs::path missing = dir / path_from_utf8("Überblick 日本");
    auto created = write_private_file(missing / "file", "new");
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().step, PrivateWriteStep::CreateTemporary);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(read_private_file(missing / "file", 1024).error().failure,
              PrivateReadFailure::Missing);
}

}  // namespace
}  // namespace torlu::platform
