/*
 * Checks WorkThread's two JSON forms and its copy. to_ordered_json keeps declaration order, as a
 * command result, while to_sorted_json gives a Json whose keys, nested ones included, are sorted
 * bytewise. Both write NaN and infinite scores as null and keep empty lists as [].
 * clone_work_thread gives a copy that shares no lists with the original.
 */
#include "records/work_thread.h"

#include <gtest/gtest.h>

#include <limits>

#include "records/json_form.h"

namespace torlu {
namespace {

WorkThread sample_thread() {
    WorkThread t;
    t.threadId = "th_1";
    t.title = "Say \"hi\" \\ now\n\x01";
    t.category = "engineering";
    t.status = "open";
    t.rootGoal = "goal";
    t.driftNotes = "";
    t.summary = "1 item ready — a.md";
    t.effortScore = 2.5;
    t.stakesScore = 30.0;
    t.priority = 65.0;
    t.stakesBadge = "High Priority";
    t.isHighStakes = true;
    t.windowCount = 1;
    t.locationUris = {"C:\\a.md"};
    t.chips = {{"a.md", "file"}};
    t.reasonPills = {"Unsent draft / high stakes", "1 location"};
    // A negative snoozedUntil checks that signed values are written as they are.
    t.snoozedUntil = -7;
    t.updatedAt = 1'700'000'000;
    return t;
}

TEST(WorkThreadJson, CommandResultFormKeepsDeclarationOrder) {
    std::string out;
    out += to_compact_text(to_ordered_json(sample_thread()));
    EXPECT_EQ(
        out,
        R"({"threadId":"th_1","title":"Say \"hi\" \\ now\n\u0001","category":"engineering",)"
        R"("status":"open","rootGoal":"goal","driftNotes":"","summary":"1 item ready — a.md",)"
        R"("effortScore":2.5,"stakesScore":30.0,"priority":65.0,"stakesBadge":"High Priority",)"
        R"("isHighStakes":true,"windowCount":1,"locationUris":["C:\\a.md"],)"
        R"("chips":[{"label":"a.md","kind":"file"}],)"
        R"("reasonPills":["Unsent draft / high stakes","1 location"],)"
        R"("snoozedUntil":-7,"updatedAt":1700000000})");
}

// The order is by bytes, so an upper-case letter comes before any lower-case one: "stakesBadge"
// precedes "stakesScore" because 'B' < 'S'.
TEST(WorkThreadJson, ValueFormSortsKeysBytewise) {
    const Json value = to_sorted_json(sample_thread());
    std::vector<std::string> keys;
    for (const auto& [key, _] : value.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"category", "chips", "driftNotes", "effortScore",
                                              "isHighStakes", "locationUris", "priority",
                                              "reasonPills", "rootGoal", "snoozedUntil",
                                              "stakesBadge", "stakesScore", "status", "summary",
                                              "threadId", "title", "updatedAt", "windowCount"}));
    // Nested chip objects are sorted as well: kind comes before label, the reverse of their
    // declaration order.
    EXPECT_EQ(to_compact_text(value["chips"]), R"([{"kind":"file","label":"a.md"}])");
    EXPECT_EQ(value["snoozedUntil"], -7);
    EXPECT_EQ(value["title"], "Say \"hi\" \\ now\n\x01");
    // An empty list becomes an empty array, not null.
    EXPECT_EQ(to_sorted_json(std::vector<ThreadChip>{}), Json::array());
}

TEST(WorkThreadJson, NonFiniteScoresAndEmptyListsInBothForms) {
    WorkThread t = sample_thread();
    t.priority = std::numeric_limits<double>::quiet_NaN();
    t.effortScore = std::numeric_limits<double>::infinity();
    t.stakesScore = -std::numeric_limits<double>::infinity();
    t.locationUris.clear();
    t.reasonPills.clear();

    const OrderedJson result = to_ordered_json(t);
    const Json value = to_sorted_json(t);
    // NaN, +infinity and -infinity all become null, in both forms alike.
    for (const char* key : {"priority", "effortScore", "stakesScore"}) {
        EXPECT_TRUE(result[key].is_null()) << key;
        EXPECT_TRUE(value[key].is_null()) << key;
    }
    const std::string text = to_compact_text(result);
    // Emptied lists stay in their places as [], between their unchanged neighbours.
    EXPECT_NE(text.find(R"("locationUris":[],"chips":[{"label":"a.md","kind":"file"}],)"
                        R"("reasonPills":[],)"),
              std::string::npos)
        << text;
}

TEST(WorkThreadJson, ListIsACompactArray) {
    std::string out;
    out += to_compact_text(to_ordered_json(std::vector<WorkThread>{}));
    EXPECT_EQ(out, "[]");
    out.clear();
    WorkThread a;
    a.threadId = "a";
    WorkThread b;
    b.threadId = "b";
    out += to_compact_text(to_ordered_json(std::vector<WorkThread>{a, b}));
    EXPECT_EQ(out.front(), '[');
    // Elements are joined by a bare comma, with no space or line break.
    EXPECT_NE(out.find("},{\"threadId\":\"b\""), std::string::npos) << out;
    // Writing the same list a second time must give the same text.
    EXPECT_EQ(to_compact_text(to_ordered_json(std::vector<WorkThread>{a, b})), out);
}

TEST(WorkThreadClone, CopiesEveryField) {
    const WorkThread original = sample_thread();
    WorkThread copy = clone_work_thread(original);
    EXPECT_EQ(to_compact_text(to_ordered_json(copy)), to_compact_text(to_ordered_json(original)));
    // Changes to the copy's nested chip and its URI list must not reach the original, so
    // clone_work_thread copies those lists rather than sharing them.
    copy.chips[0].label = "changed";
    copy.locationUris.push_back("more");
    EXPECT_EQ(original.chips[0].label, "a.md");
    EXPECT_EQ(original.locationUris.size(), 1u);
}

}  // namespace
}  // namespace torlu
