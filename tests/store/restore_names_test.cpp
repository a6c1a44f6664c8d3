#include <gmock/gmock.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "store/restore/restore_snapshot.h"
#include "store/restore/restore_workspace.h"
#include "store/work_memory_fixture.h"

// Locations with the names users give their files and folders. The commands get them as UTF-8
// text; on Windows each must reach the file system as the same UTF-16 name, not as bytes read in
// the ANSI code page, or an existing file counts as missing.
namespace torlu::store {
namespace {

using testing::ThreadRow;
using ::testing::UnorderedElementsAreArray;

struct NamedLocation {
    const char* what;
    std::string relative;  // below the test folder, '/' between the parts
    bool folder;
};

const NamedLocation kNamedLocations[] = {
    {"Latin letters", "café/Überblick.txt", false},
    {"CJK folder", "日本", true},
    {"CJK file in a CJK folder", "日本/資料 2024.md", false},
    {"astral-plane character", "𝄞 Noten/🎵.txt", false},
};

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts) {
        all += (all.empty() ? "" : ", ") + text;
    }
    return all;
}

class RestoreNamesTest : public testing::WorkMemoryFixture {
  protected:
    // The location as the collector stores it: the system's separators, UTF-8 text.
    std::string location_of(const std::string& relative) {
        return platform::path_to_utf8(
            (ctx.dir / platform::path_from_utf8(relative)).make_preferred());
    }

    // Made through the one conversion, so the test does not share the fault it looks for.
    std::string make(const NamedLocation& named) {
        const std::string location = location_of(named.relative);
        const auto path = platform::path_from_utf8(location);
        if (named.folder) {
            std::filesystem::create_directories(path);
        } else {
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        return location;
    }

    std::vector<std::string> make_all() {
        std::vector<std::string> locations;
        for (const auto& named : kNamedLocations) {
            locations.push_back(make(named));
        }
        return locations;
    }
};

TEST_F(RestoreNamesTest, ASingleExistingLocationOpensAndAMissingOneIsNamedAsGiven) {
    for (const auto& named : kNamedLocations) {
        ctx.opener.opened.clear();
        const std::string location = make(named);
        auto opened = open_single_uri(ctx.context, " " + location + " ");
        EXPECT_TRUE(opened) << named.what << ": " << opened.error();
        EXPECT_EQ(ctx.opener.opened, std::vector<std::string>{location}) << named.what;

        const std::string missing = location_of("gone/" + named.relative);
        EXPECT_EQ(open_single_uri(ctx.context, missing).error(),
                  "Path or URL unavailable: " + missing)
            << named.what;
    }
}

TEST_F(RestoreNamesTest, WorkspaceAndSnapshotReopenEveryNamedLocation) {
    const std::vector<std::string> locations = make_all();
    insert(ThreadRow{.id = "t1",
                     .title = "Überblick 日本 🎵",
                     .location_uris = to_compact_text(Json(locations))});

    auto workspace = restore_workspace(ctx.context, "t1", std::nullopt);
    ASSERT_TRUE(workspace) << workspace.error();
    EXPECT_THAT(ctx.opener.opened, UnorderedElementsAreArray(locations));
    EXPECT_EQ(workspace->restoredCount, locations.size());
    EXPECT_TRUE(workspace->summary.starts_with("[TORLU recovery] Überblick 日本 🎵\n"));
    EXPECT_TRUE(workspace->summary.ends_with("Locations: " + joined(locations)));

    ctx.opener.opened.clear();
    auto snapshot = restore_snapshot(ctx.context, locations, std::nullopt, std::string("snap_001"));
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_THAT(ctx.opener.opened, UnorderedElementsAreArray(locations));
    EXPECT_EQ(snapshot->restoredCount, locations.size());
    EXPECT_EQ(snapshot->summary, "[TORLU snapshot snap_001] Reopened " +
                                     std::to_string(locations.size()) +
                                     " item(s): " + joined(locations));
}

}  // namespace
}  // namespace torlu::store
