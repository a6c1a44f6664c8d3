/*
 * Checks that to_ordered_json writes the view records ThreadDetail, RestoreResult, DailyBrief and
 * TimelineSnapshot with every key present and in declaration order, even when lists are empty or
 * fields keep their defaults. Nested records and lists of records are written the same way, and
 * NaN or infinite doubles are written as null.
 */
#include "records/work_memory_views.h"

#include <gtest/gtest.h>

#include <limits>

#include "records/json_form.h"

namespace torlu {
namespace {

// The keys come out in the order the object holds them, so tests compare their order and not only
// which keys are there.
std::vector<std::string> keys_of(const OrderedJson& object) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST(WorkMemoryViews, ThreadDetailWithEmptyListsKeepsEveryKey) {
    ThreadDetail detail;
    detail.thread.threadId = "t";
    detail.verifiedPill = "Saved locally";
    // An empty snippet is still written, as "", rather than left out.
    detail.lastClipboardSnippet = "";
    std::string out;
    out += to_compact_text(to_ordered_json(detail));
    // Only both ends are pinned; the middle holds the thread record's own fields.
    EXPECT_TRUE(out.starts_with(R"({"thread":{"threadId":"t",)")) << out;
    EXPECT_TRUE(out.ends_with(R"(},"verifiedPill":"Saved locally","windowsAndFiles":[],)"
                              R"("chromeTabs":[],"windowLayout":[],"lastClipboardSnippet":""})"))
        << out;
}

TEST(WorkMemoryViews, NestedRecordsInDeclarationOrder) {
    ThreadDetail detail;
    // Each element is built positionally; the expected text shows the fields in that order: app,
    // title, pathOrProcess, kind.
    detail.windowsAndFiles = {{"VS Code", "main.cpp", "C:\\src\\main.cpp", "filesystem"}};
    detail.chromeTabs = {{"Docs", "docs.io", "https://docs.io", true}};
    // 0.0 and 100.0 are written as 0.0 and 100.0, so whole-valued doubles keep their float form in
    // text.
    detail.windowLayout = {{"w1", "Edge", 0.0, 12.5, 100.0, 50.0, true}};
    const OrderedJson json = to_ordered_json(detail);
    EXPECT_EQ(to_compact_text(json["windowsAndFiles"]),
              R"([{"app":"VS Code","title":"main.cpp","pathOrProcess":"C:\\src\\main.cpp",)"
              R"("kind":"filesystem"}])");
    EXPECT_EQ(to_compact_text(json["chromeTabs"]),
              R"([{"title":"Docs","domain":"docs.io","url":"https://docs.io","dirtyForm":true}])");
    EXPECT_EQ(to_compact_text(json["windowLayout"]),
              R"([{"id":"w1","app":"Edge","xPct":0.0,"yPct":12.5,"wPct":100.0,"hPct":50.0,)"
              R"("active":true}])");
}

TEST(WorkMemoryViews, RestoreResultThatOpenedNothing) {
    std::string out;
    // Restoring nothing is still a full answer: a zero count, false, and the summary text.
    out += to_compact_text(to_ordered_json(RestoreResult{"t", 0, false, "Nothing to reopen"}));
    EXPECT_EQ(out, R"({"threadId":"t","restoredCount":0,"clipboardCopied":false,)"
                   R"("summary":"Nothing to reopen"})");
}

TEST(WorkMemoryViews, DailyBriefStatsIsOneObjectEvenWhenEmpty) {
    DailyBrief brief;
    brief.dateIso = "2024-05-01";
    // A NaN ratio is written as null, as the expected stats text shows.
    brief.stats.antiFatigueRatio = std::numeric_limits<double>::quiet_NaN();
    const OrderedJson json = to_ordered_json(brief);
    // stats is one nested object in the fourth place, not spread over the top-level keys.
    EXPECT_EQ(keys_of(json),
              (std::vector<std::string>{"dateIso", "dateLabel", "morningReportEnabled", "stats",
                                        "recapItems", "priorityQueue", "hourlyCadence",
                                        "abandonedClipboard"}));
    EXPECT_EQ(to_compact_text(json["stats"]),
              R"({"unfinishedHighStakes":0,"recoveryMinutesSaved":0,"antiFatigueLabel":"",)"
              R"("antiFatigueRatio":null})");
    EXPECT_EQ(to_compact_text(json["priorityQueue"]), "[]");
}

TEST(WorkMemoryViews, DailyBriefListsWriteTheirElements) {
    DailyBrief brief;
    brief.recapItems = {{"t", "Plan", "Pick up", "Ship", "2h ago", "", 3}};
    // A default element with only threadId set; the checks below read it back after a text round
    // trip.
    brief.priorityQueue.emplace_back();
    brief.priorityQueue[0].threadId = "q";
    brief.hourlyCadence = {{"8a", 12, 0.5, true}};
    brief.abandonedClipboard = {{"e1", "Chrome", "VS Code", "Copied 42 characters", "09:15"}};
    std::string out;
    out += to_compact_text(to_ordered_json(brief));
    // The compact text is parsed again, so the checks read what was written, not the object in
    // memory.
    const OrderedJson json = OrderedJson::parse(out);
    EXPECT_EQ(to_compact_text(json["recapItems"]),
              R"([{"threadId":"t","title":"Plan","whereLeftOff":"Pick up","goalReminder":"Ship",)"
              R"("timeLabel":"2h ago","primaryUri":"","itemCount":3}])");
    EXPECT_EQ(json["priorityQueue"][0]["threadId"], "q");
    EXPECT_EQ(to_compact_text(json["hourlyCadence"]),
              R"([{"hourLabel":"8a","events":12,"intensity":0.5,"isPeak":true}])");
    EXPECT_EQ(to_compact_text(json["abandonedClipboard"]),
              R"([{"id":"e1","sourceApp":"Chrome","targetApp":"VS Code",)"
              R"("preview":"Copied 42 characters","timestamp":"09:15"}])");
}

TEST(WorkMemoryViews, TimelineSnapshotKeepsAllFifteenKeys) {
    TimelineSnapshot snapshot;
    snapshot.snapshotId = "snap_001";
    snapshot.snapshotNumber = 1;
    snapshot.tsUtc = -1;
    // An infinite posPct is written as null, and the negative tsUtc stays -1.
    snapshot.posPct = std::numeric_limits<double>::infinity();
    snapshot.windows = {"VS Code — main.cpp"};
    std::string out;
    out += to_compact_text(to_ordered_json(std::vector<TimelineSnapshot>{snapshot}));
    EXPECT_EQ(out, R"([{"snapshotId":"snap_001","snapshotNumber":1,"timeLabel":"","tsUtc":-1,)"
                   R"("posPct":null,"blockWidthPct":0.0,"threadId":"","threadTitle":"",)"
                   R"("isCheckpoint":false,"windows":["VS Code — main.cpp"],"chromeTabs":[],)"
                   R"("modifiedFiles":[],"uris":[],"deltas":[],"prevTimeLabel":""}])");
}

}  // namespace
}  // namespace torlu
