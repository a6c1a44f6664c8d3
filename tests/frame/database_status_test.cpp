#include "frame/status/database_status.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands_fixture.h"
#include "frame/commands/dispatch.h"
#include "privacy/collector_state.h"
#include "records/json.h"

namespace torlu {
namespace {

using testing::FrameFixture;

TEST(DatabaseStatusFromError, ShowsTheReasonWithoutRepeatingThePath) {
    struct Case {
        const char* error;
        const char* path;
        const char* reason;
    };
    const Case cases[] = {
        {"unable to open database file: /home/demo/.local/share/OrvaneTorlu/torlu.db",
         "/home/demo/.local/share/OrvaneTorlu/torlu.db", "unable to open database file"},
        {"unable to open database file: C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu\\torlu.db",
         "C:\\Users\\demo\\AppData\\Local\\OrvaneTorlu\\torlu.db", "unable to open database file"},
        {"database is locked", "/srv/torlu.db", "database is locked"},
        {": /srv/torlu.db", "/srv/torlu.db", ": /srv/torlu.db"},  // nothing would be left
        {"file is not a database", "", "file is not a database"},
    };
    for (const Case& c : cases) {
        const DatabaseStatus status = database_status_from_error(c.error, c.path);
        EXPECT_FALSE(status.available);
        EXPECT_EQ(status.reason, c.reason) << c.error;
        EXPECT_EQ(status.path, c.path);
    }
}

// The tray's hint and the pages' banner stay while the database does not open, whatever the
// collector does meanwhile, and both go once it opens.
TEST(DatabaseStatus, TheHintStaysUntilTheDatabaseOpens) {
    FrameFixture fixture;
    const auto blocked = fixture.dir / "blocked.db";
    std::filesystem::create_directories(blocked);  // a folder where the file should be
    fixture.env.set("ORVANE_TORLU_DB", blocked.string());
    auto* tray = fixture.shell.headless_tray();

    auto answer = fixture.invoke("get_database_status", OrderedJson::object());
    ASSERT_TRUE(answer && *answer);
    const OrderedJson expected = {{"available", false},
                                  {"reason", "unable to open database file"},
                                  {"path", blocked.string()}};
    EXPECT_EQ(to_compact_text(**answer), to_compact_text(expected));
    const std::string hint =
        "TORLU \xE2\x80\x94 The database cannot be opened: unable to open database file: " +
        blocked.string();
    EXPECT_EQ(tray->tooltip(), hint);

    for (const CollectorState state :
         {CollectorState::paused, CollectorState::shield, CollectorState::live}) {
        privacy::update_tray_status(fixture.context, state, nullptr);
        EXPECT_EQ(tray->tooltip(), hint) << collector_state_text(state);
    }
    fixture.take_log();
    (void)get_database_status(fixture.context);
    EXPECT_TRUE(fixture.take_log().empty()) << "an unchanged state touches nothing";

    fixture.env.set("ORVANE_TORLU_DB", (fixture.dir / "good.db").string());
    const DatabaseStatus opened = get_database_status(fixture.context);
    EXPECT_TRUE(opened.available);
    EXPECT_EQ(opened.reason, "");
    EXPECT_EQ(tray->tooltip(),
              std::string(privacy::tray_status_texts(CollectorState::live).tooltip));
    EXPECT_EQ(**fixture.state.database_problem.lock(), "");
}

}  // namespace
}  // namespace torlu
