#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "commands_fixture.h"
#include "frame/startup/first_database_open.h"
#include "frame/status/database_status.h"
#include "privacy/collector_state.h"
#include "store/schema_check.h"

namespace torlu {
namespace {

using testing::FrameFixture;

// Holds SQLite's allocations to `extra` bytes beyond what it has now, for as long as it lives (a
// limit of 0 would be none).
class SqliteHeapLimit {
  public:
    explicit SqliteHeapLimit(std::int64_t extra)
        : before_(
              sqlite3_hard_heap_limit64(std::max<std::int64_t>(sqlite3_memory_used() + extra, 1))) {
    }
    SqliteHeapLimit(const SqliteHeapLimit&) = delete;
    SqliteHeapLimit& operator=(const SqliteHeapLimit&) = delete;
    ~SqliteHeapLimit() { sqlite3_hard_heap_limit64(before_); }

  private:
    std::int64_t before_;
};

// A whole database looked at while memory runs short, at every point of the look in turn: the
// check says it ran short, never that the database lacks its tables, and what the tray shows of
// the database stays as it was.
TEST(DatabaseStatusShortOfMemory, AWholeDatabaseIsNeverShownAsLackingItsTables) {
    FrameFixture fixture;
    ASSERT_TRUE(open_database_once(fixture.database));
    ASSERT_TRUE(get_database_status(fixture.context).value().available);
    const std::string tooltip = fixture.shell.headless_tray()->tooltip();
    {
        SqliteHeapLimit probe(0);
        ASSERT_FALSE(look_at_database(fixture.database)) << "SQLite's heap limit holds";
    }

    int short_looks = 0;
    for (std::int64_t extra = 0; extra < 256 * 1024; extra += 256) {
        std::expected<DatabaseStatus, std::string> status;
        {
            SqliteHeapLimit limit(extra);
            status = get_database_status(fixture.context);
        }
        if (!status) {
            ++short_looks;
            EXPECT_EQ(status.error(), kDatabaseCheckShortOfMemoryText) << extra;
        } else {
            EXPECT_TRUE(status->available) << extra << ": " << status->reason;
        }
        EXPECT_EQ(fixture.shell.headless_tray()->tooltip(), tooltip) << extra;
        EXPECT_EQ(**fixture.state.database_problem.lock(), "") << extra;
        if (HasFailure()) {
            break;  // one limit's failures say it all
        }
    }
    EXPECT_GT(short_looks, 0);
    EXPECT_TRUE(get_database_status(fixture.context).value().available);
}

}  // namespace
}  // namespace torlu
