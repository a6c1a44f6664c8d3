/*
 * Tests the JSON form of the records passed to the views: collector health, vault policy, privacy
 * stats, capture primitives and assistant status. Each record goes through `to_ordered_json` and
 * then `to_compact_text`, and most tests compare the full text. That pins the key order, the
 * number formats and escaping, and how empty lists, missing optionals and non-finite numbers are
 * written.
 */
#include "privacy/views/privacy_views.h"

#include <gtest/gtest.h>

#include <limits>

#include "privacy/views/assistant_views.h"
#include "records/json_form.h"

namespace torlu {
namespace {

// Every field is written even when there is no collector process: pid 0 and paused-until -1 still
// appear as numbers.
TEST(CollectorHealthRecord, WritesEveryKeyInOrderAlsoWithoutACollector) {
    CollectorHealth health{
        .state = "paused",
        .cpuPct = 0.011,
        .ramMb = 34.4,
        .sqliteMb = 4.0,
        .eventsCount = 12,
        .machineName = "TEST-PC",
        .version = "2.1.3",
        .pid = 0,
        .isActive = false,
        .isPaused = true,
        .pausedUntil = -1,
        .lastHeartbeatUtc = 0,
        .dbPath = "/data/torlu.db",
        .dbSizeKb = 4096,
        .openBriefCount = 1,
        .weeklyCount = 2,
        .totalEvents = 12,
    };
    // The text is appended after a marker, which checks that the compact output carries no leading
    // whitespace.
    std::string out = "<";
    out += to_compact_text(to_ordered_json(health));
    // Whole doubles keep a decimal point, so 4.0 is written as 4.0, not 4, while integer fields
    // have none.
    EXPECT_EQ(out,
              "<{\"state\":\"paused\",\"cpuPct\":0.011,\"ramMb\":34.4,\"sqliteMb\":4.0,"
              "\"eventsCount\":12,\"machineName\":\"TEST-PC\",\"version\":\"2.1.3\",\"pid\":0,"
              "\"isActive\":false,\"isPaused\":true,\"pausedUntil\":-1,\"lastHeartbeatUtc\":0,"
              "\"dbPath\":\"/data/torlu.db\",\"dbSizeKb\":4096,\"openBriefCount\":1,"
              "\"weeklyCount\":2,\"totalEvents\":12}");
}

// JSON has no NaN or infinity, so each of these figures becomes null instead of making the output
// invalid.
TEST(CollectorHealthRecord, NonFiniteFiguresAreWrittenAsNull) {
    CollectorHealth health;
    health.cpuPct = std::numeric_limits<double>::quiet_NaN();
    health.ramMb = std::numeric_limits<double>::infinity();
    health.sqliteMb = -std::numeric_limits<double>::infinity();
    const OrderedJson json = to_ordered_json(health);
    EXPECT_TRUE(json["cpuPct"].is_null());
    EXPECT_TRUE(json["ramMb"].is_null());
    EXPECT_TRUE(json["sqliteMb"].is_null());
    // Nulls do not drop keys: all 17 fields remain.
    EXPECT_EQ(json.size(), 17u);
}

TEST(VaultPolicyRecord, WritesTheExclusionsInTheirCommandForm) {
    // Retention at the largest 32-bit unsigned value must come out in full, not as a negative or
    // rounded number.
    VaultPolicy vault{
        .privateShield = true,
        .retentionDays = 4294967295u,
        .cloudSyncEnabled = false,
        .connectedMcpCount = 2,
        .sqliteMb = 0.25,
        .dpapiBound = true,
        .redactionChecks = {"Passwords & Credentials"},
        .exclusions = {{"pw-mgrs", "Password \"Managers\"", "Auto-Hidden", false}},
        .globalHotkey = "",
        .launchAtLogin = true,
        .chromeMv3Paired = false,
    };
    std::string out;
    out += to_compact_text(to_ordered_json(vault));
    EXPECT_EQ(out,
              "{\"privateShield\":true,\"retentionDays\":4294967295,\"cloudSyncEnabled\":false,"
              "\"connectedMcpCount\":2,\"sqliteMb\":0.25,\"dpapiBound\":true,"
              "\"redactionChecks\":[\"Passwords & Credentials\"],\"exclusions\":[{\"id\":"
              "\"pw-mgrs\",\"label\":\"Password \\\"Managers\\\"\",\"policy\":\"Auto-Hidden\","
              "\"removable\":false}],\"globalHotkey\":\"\",\"launchAtLogin\":true,"
              "\"chromeMv3Paired\":false}");
}

// Negative counts and duplicate domains are written as given, with no checks or deduping at this
// step.
TEST(PrivacyStatsRecord, EmptyListsAreWrittenAsEmptyArrays) {
    PrivacyStats stats{
        .totalBlocked = -3,
        .reasons = {{"password_field", "Password Fields", -3, 1700000000}},
        .blockedApps = {},
        .blockedDomains = {"bank.example", "bank.example"},
    };
    std::string out;
    out += to_compact_text(to_ordered_json(stats));
    EXPECT_EQ(out,
              "{\"totalBlocked\":-3,\"reasons\":[{\"reason\":\"password_field\",\"label\":"
              "\"Password Fields\",\"droppedCount\":-3,\"lastEventUtc\":1700000000}],"
              "\"blockedApps\":[],\"blockedDomains\":[\"bank.example\",\"bank.example\"]}");
}

// A list of primitives is written as a JSON array in the order given, not sorted by id.
TEST(CapturePrimitiveRecord, TheListIsAnArrayInTheGivenOrder) {
    std::string out;
    out += to_compact_text(to_ordered_json(std::vector<CapturePrimitive>{
        {"b", "B", "sub", true, false}, {"a", "A", "", false, true}}));
    EXPECT_EQ(out,
              "[{\"id\":\"b\",\"title\":\"B\",\"subtitle\":\"sub\",\"enabled\":true,"
              "\"recommendedOff\":false},{\"id\":\"a\",\"title\":\"A\",\"subtitle\":\"\","
              "\"enabled\":false,\"recommendedOff\":true}]");
    out.clear();
    // An empty vector still yields an empty array, not null.
    out += to_compact_text(to_ordered_json(std::vector<CapturePrimitive>{}));
    EXPECT_EQ(out, "[]");
}

// The policies struct nests as one object, and an empty optional message is written as an explicit
// null, not left out.
TEST(McpStatusRecord, PoliciesAreOneObjectAndAMissingMessageIsNull) {
    McpStatus status{
        .daemonPid = 4321,
        .clients = {{"claude", "Claude Desktop", true, 2, "Local", {"search", "resume"}}},
        .policies = {.requireApprovalExternal = false,
                     .shareActiveThreadOnly = true,
                     .autoRedactSecrets = true},
        .lastHandoffMessage = std::nullopt,
    };
    std::string out;
    out += to_compact_text(to_ordered_json(status));
    EXPECT_EQ(out,
              "{\"daemonPid\":4321,\"clients\":[{\"id\":\"claude\",\"name\":\"Claude Desktop\","
              "\"connected\":true,\"toolCount\":2,\"description\":\"Local\",\"tools\":"
              "[\"search\",\"resume\"]}],\"policies\":{\"requireApprovalExternal\":false,"
              "\"shareActiveThreadOnly\":true,\"autoRedactSecrets\":true},"
              "\"lastHandoffMessage\":null}");
}

}  // namespace
}  // namespace torlu
