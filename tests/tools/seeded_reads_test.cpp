/*
 * Seeds a database from fixed options and reads the daily brief and the health event total from
 * it. It then drops the `event_quarter_counts` table and reads both again. Both reads must give
 * the same brief text and the same event total, so the reads have to agree whether or not that
 * table exists.
 */
#include <gtest/gtest.h>

#include <string>

#include "frame/fake/fake_context.h"
#include "privacy/health/health_readings.h"
#include "records/json.h"
#include "records/json_form.h"
#include "records/record_json.h"
#include "records/work_memory_views.h"
#include "seed-db/seeder.h"
#include "store/brief/brief_parts.h"
#include "store/brief/daily_brief.h"
#include "support/temp_dir.h"

// On databases seeded the way the collector fills them, the brief and the health read the same
// from the maintained event counts as from a pass over every event.
namespace torlu::seeder {
namespace {

// The same instant serves as the seeding time, the fake context's clock and the health read time,
// so the reads look at the data from the moment it was recorded up to.
constexpr std::int64_t kSeededAt = 1'750'000'000;

struct Answers {
    std::string brief;
    std::int64_t events = 0;
};

// The brief goes through ordered JSON into compact text, so the two reads can be compared as plain
// strings.
Answers read_answers(FakeContext& context) {
    return Answers{
        .brief =
            to_compact_text(to_ordered_json(store::get_daily_brief(context.context, "2025-06-15"))),
        .events = privacy::read_health_readings(context.database, kSeededAt).events_count};
}

TEST(SeededReads, BriefAndHealthReadTheSameWithOrWithoutTheCounts) {
    testing::TempDir dir;
    const auto db = dir / "seeded.db";
    const SeedOptions options{.seed = 20'250'614,
                              .events = 40'000,
                              .threads = 200,
                              .edges = 8'000,
                              .clipboard = 2'000,
                              .now = kSeededAt};
    ASSERT_TRUE(seed_database(db, options));
    FakeContext context({.folder_prefix = "torlu-test",
                         .computer_name = "TEST-PC",
                         .now = kSeededAt,
                         .database_file = db});

    const Answers counted = read_answers(context);
    // The total must match `options.events`, so every seeded event is counted.
    EXPECT_EQ(counted.events, 40'000);
    // Checks that the brief has an events entry, so the later string comparison is not between two
    // briefs that both lack one.
    EXPECT_NE(counted.brief.find("\"events\":"), std::string::npos);
    {
        // The connection lives only in this block and is released before the second read opens its
        // own.
        auto connection = context.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch("DROP TABLE event_quarter_counts"));
    }
    const Answers every_event = read_answers(context);
    EXPECT_EQ(counted.brief, every_event.brief);
    EXPECT_EQ(counted.events, every_event.events);
}

}  // namespace
}  // namespace torlu::seeder
