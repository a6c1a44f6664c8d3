/*
 * Tests two file-placing helpers, each case in its own TempDir so nothing left by one case is seen
 * by the next. create_private_temporary_file makes a new, empty file in a given folder, named
 * ".tmp" plus six more characters, with mode 0600 on POSIX. place_file_if_absent moves a made file
 * to a target name only while nothing stands at that name, and reports whether the file was placed
 * or the name was taken.
 */
#include "platform/file_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/file_in_place.h"
#include "support/folder_entries.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include "support/posix/file_mode.h"
#endif

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;
using testing::file_bytes;
using testing::folder_entries;

// Binary mode writes the text bytes unchanged, and the unnamed stream closes at the end of the
// statement, so the file is complete before the next line runs.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(FilePlace, ATemporaryFileIsNewEmptyAndItsOwnersAlone) {
    testing::TempDir dir;
    const auto first = create_private_temporary_file(dir.path());
    const auto second = create_private_temporary_file(dir.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const fs::path& made : {*first, *second}) {
        EXPECT_EQ(made.parent_path(), dir.path());
        EXPECT_TRUE(made.filename().string().starts_with(".tmp")) << made;
        // Ten characters in all: the four of ".tmp" and six more.
        EXPECT_EQ(made.filename().string().size(), 10u) << made;
        EXPECT_EQ(fs::file_size(made), 0u) << made;
#ifndef _WIN32
        EXPECT_EQ(testing::mode_of(made), 0600) << made;
#endif
    }
    // A folder that does not exist yields an error rather than a file.
    EXPECT_FALSE(create_private_temporary_file(dir / "missing folder"));
}

// Whatever stands at the target is never replaced, and the file keeps its first name then.
TEST(FilePlace, AFileTakesTheNameOnlyWhileNothingStandsThere) {
    struct Case {
        const char* name;
        void (*stand)(const fs::path& target);  // what stands at the target before
        Placement expected;
    };
    // The dangling link shows that a name counts as taken even when nothing is found by following
    // it.
    const std::vector<Case> cases = {
        {"nothing", [](const fs::path&) {}, Placement::placed},
        {"a file", [](const fs::path& target) { write_text(target, "theirs"); }, Placement::taken},
        {"a folder", [](const fs::path& target) { fs::create_directory(target); },
         Placement::taken},
#ifndef _WIN32
        {"a link to nothing",
         [](const fs::path& target) { fs::create_symlink(target.string() + ".gone", target); },
         Placement::taken},
#endif
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const fs::path source = dir / "made";
        const fs::path target = dir / "target";
        write_text(source, "ours");
        c.stand(target);
        const auto placed = place_file_if_absent(source, target);
        // A taken name is still a successful call, so only a failure stops the case here.
        ASSERT_TRUE(placed) << c.name << ": " << placed.error();
        EXPECT_EQ(*placed, c.expected) << c.name;
        if (c.expected == Placement::placed) {
            EXPECT_EQ(file_bytes(target), "ours") << c.name;
            // Only "target" is left, so the source was moved rather than copied.
            EXPECT_EQ(folder_entries(dir.path()), std::vector<std::string>{"target"}) << c.name;
        } else {
            EXPECT_EQ(file_bytes(source), "ours") << c.name;
            // symlink_status does not follow links, so the dangling link still counts as standing.
            EXPECT_TRUE(fs::exists(fs::symlink_status(target))) << c.name;
            // Only a file has contents to compare; the folder and the link are checked for
            // presence alone.
            if (fs::is_regular_file(fs::symlink_status(target))) {
                EXPECT_EQ(file_bytes(target), "theirs") << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace torlu::platform
