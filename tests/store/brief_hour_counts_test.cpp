#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "store/brief/brief_parts.h"
#include "store/brief_time_zone.h"
#include "store/work_memory_fixture.h"

namespace torlu::store {
namespace {

// The histogram counts per quarter hour; it must agree with converting every event on its own.
class HourCountsTest : public testing::WorkMemoryFixture {
  protected:
    std::map<int, std::uint64_t> counted_one_by_one() {
        std::map<int, std::uint64_t> counts;
        auto connection = ctx.database.open();
        auto statement = connection->prepare(
            "SELECT CAST(strftime('%H', ts_utc, 'unixepoch', 'localtime') AS INTEGER) as hr, "
            "COUNT(*) FROM raw_events GROUP BY hr");
        while (statement->step().value_or(false)) {
            auto hour = statement->column_int64(0);
            if (hour) {
                counts[static_cast<int>(*hour)] = statement->column_int64(1).value_or(0);
            }
        }
        return counts;
    }
};

TEST_F(HourCountsTest, AgreesWithPerEventConversionAcrossZonesAndOddValues) {
    std::mt19937_64 random(7);
    // 1971 to 2045, plus dense minutes around a few daylight-saving changes.
    std::uniform_int_distribution<std::int64_t> anywhen(31'536'000, 2'366'841'600);
    // One statement for all rows: the fixture's insert opens a connection per row.
    std::string values;
    int next_id = 0;
    auto add = [&](std::int64_t ts) {
        values += std::string(values.empty() ? "" : ",") + "('e" + std::to_string(next_id++) +
                  "', " + std::to_string(ts) + ", 'x', 'a')";
    };
    for (int i = 0; i < 3000; ++i) {
        add(anywhen(random));
    }
    // Daylight-saving changes, Monrovia's move from -0:44:30 to UTC (1972-01-07) and a leap
    // second (the end of 2016).
    for (std::int64_t change : {1'710'054'000LL, 1'730'613'600LL, 1'712'415'600LL, 1'696'089'600LL,
                                63'593'070LL, 1'483'228'800LL}) {
        for (std::int64_t ts = change - 5400; ts < change + 5400; ts += 97) {
            add(ts);
        }
    }
    // The first and last seconds around a few hour starts, where an offset of minutes and
    // seconds splits a quarter hour between two local hours.
    for (std::int64_t hour_start : {1'700'002'800LL, 1'483'228'800LL + 3600, 94'348'800LL}) {
        for (std::int64_t ts = hour_start - 45; ts < hour_start + 45; ts += 2) {
            add(ts);
        }
    }
    for (std::int64_t ts :
         {-1LL, -86'400LL, 0LL, 253'402'300'799LL, 253'402'300'800LL, 9'000'000'000'000LL}) {
        add(ts);
    }
    execute("INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES " + values);
    execute(
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name) VALUES "
        "('real', 1700000000.5, 'x', 'a'), ('text', 'not a time', 'x', 'a'), "
        "('numeric-text', '1700003600', 'x', 'a'), ('blob', X'01', 'x', 'a')");

    const char* const zones[] = {"UTC",
                                 "TST-3",
                                 "America/New_York",
                                 "Europe/London",
                                 "Asia/Kolkata",
                                 "Asia/Kathmandu",
                                 "Australia/Lord_Howe",
                                 "Pacific/Chatham",
                                 "right/UTC",
                                 "Africa/Monrovia",
                                 "XYZ-0:20",
                                 "XYZ+5:30:15"};
    // First from the maintained counts, then as a database without them is read.
    for (const char* source : {"maintained counts", "every event"}) {
        if (std::string_view(source) == "every event") {
            execute("DROP TABLE event_quarter_counts");
        }
        for (const char* zone : zones) {
            testing::PinnedTimeZone pinned(zone);
            EXPECT_EQ(brief::events_per_local_hour(ctx.context), counted_one_by_one())
                << zone << ", " << source;
        }
    }
}

TEST_F(HourCountsTest, EmptyHistoryCountsNothing) {
    EXPECT_TRUE(brief::events_per_local_hour(ctx.context).empty());
}

}  // namespace
}  // namespace torlu::store
