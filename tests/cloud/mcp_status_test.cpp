/*
 * Tests get_mcp_status, which reports the collector's pid, three fixed client cards, the gate
 * policies and the last handoff message. The cloud card's connected flag depends on three inputs:
 * the policy's sync switch, the sealed session file and the sync_mode settings row. The fixture
 * sets each input directly: the policy through load and save, the session as raw sealed JSON, and
 * sync_mode as a raw SQL literal, so values that are not text can be tried too.
 */
#include "cloud/assistants/mcp_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cloud/protected_files.h"
#include "platform/fake/fake_process_probe.h"
#include "policy/policy_file.h"
#include "records/json_form.h"
#include "support/cloud_test_context.h"

namespace torlu::cloud {
namespace {

struct McpStatusTest : ::testing::Test {
    testing::CloudTestContext t;

    void set_cloud_sync(bool enabled) {
        auto policy = policy::load_policy(t.env);
        policy.cloud_sync_enabled = enabled;
        ASSERT_TRUE(policy::save_policy(t.env, policy));
    }

    // The session file holds exactly this JSON text, sealed; nullopt removes it.
    void set_session(const std::optional<std::string>& plain) {
        const auto path = session_file_path(t.context);
        // Removing first means the nullopt case leaves no file; removing a file that is absent
        // raises no error.
        std::filesystem::remove(path);
        if (plain) {
            ASSERT_TRUE(write_sealed_file(t.context, path, *plain));
        }
    }

    // sql_value is spliced in as a literal: text needs its own quotes, as in "'pro_cloud'", while
    // "7" stores an integer.
    void set_sync_mode(const std::string& sql_value) {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch("UPDATE user_settings SET sync_mode = " + sql_value +
                                              " WHERE id = 1"));
    }

    // Index 2 is the cloud card, the third client in the fresh-install text.
    bool cloud_card_connected() { return get_mcp_status(t.context).clients.at(2).connected; }
};

// On a fresh install there is no collector process, so the pid is 0; the cloud card is off, all
// three policies are true and the handoff is null.
TEST(McpStatus, FreshInstallationByteForByte) {
    testing::TestContext t;
    std::string out;
    out = to_compact_text(to_ordered_json(get_mcp_status(t.context)));
    EXPECT_EQ(
        out,
        R"({"daemonPid":0,"clients":[)"
        R"({"id":"orvane-v1","name":"Orvane Assistant","connected":true,"toolCount":3,)"
        R"("description":"Reads your prioritized local work threads so you can pick up quickly.",)"
        R"("tools":["Search Work","Open Loops","Resume Workspace"]},)"
        R"({"id":"opencode-cli","name":"Terminal & Editor Hook","connected":true,"toolCount":3,)"
        R"("description":"Links PowerShell 7 and editor activity directly to your active task.",)"
        R"("tools":["Shell Checkpoints","Active Folder","Quick Pin"]},)"
        R"({"id":"kelmor-cf","name":"Encrypted Cloud Sync","connected":false,"toolCount":2,)"
        R"("description":"Optional end-to-end encrypted backup for syncing across your devices.",)"
        R"("tools":["Encrypted Batch","Remote Recall"]}],)"
        R"("policies":{"requireApprovalExternal":true,"shareActiveThreadOnly":true,)"
        R"("autoRedactSecrets":true},"lastHandoffMessage":null})");
}

TEST_F(McpStatusTest, CloudCardNeedsTheSyncSwitchAndASessionTokenOrTheCloudMode) {
    struct Case {
        bool sync_enabled;
        std::optional<std::string> session;
        std::string sync_mode;
        bool connected;
    };
    const std::string token = R"({"token":"access-1","tenant_id":"t"})";
    // The card is connected only with the switch on and either a session holding a non-empty
    // string token or a sync_mode of exactly 'pro_cloud'. The switch off wins over both.
    // 'PRO_CLOUD', an integer mode, a tenant-only session, an array or text that is not JSON all
    // count as not connected.
    const std::vector<Case> cases = {
        {true, token, "'local_only'", true},
        {true, std::nullopt, "'pro_cloud'", true},
        {true, std::nullopt, "'local_only'", false},
        {false, token, "'pro_cloud'", false},
        {true, R"({"token":""})", "'local_only'", false},
        {true, R"({"token":5})", "'local_only'", false},
        {true, R"({"tenant_id":"t"})", "'local_only'", false},
        {true, R"(["token"])", "'local_only'", false},
        {true, "not json", "'local_only'", false},
        {true, std::nullopt, "'PRO_CLOUD'", false},
        {true, std::nullopt, "7", false},
    };
    for (const auto& c : cases) {
        set_cloud_sync(c.sync_enabled);
        set_session(c.session);
        set_sync_mode(c.sync_mode);
        EXPECT_EQ(cloud_card_connected(), c.connected)
            << c.sync_enabled << " " << c.session.value_or("(none)") << " " << c.sync_mode;
    }
}

TEST_F(McpStatusTest, ReadsTheCollectorAndTheGatesAndSurvivesABrokenDatabase) {
    platform::FakeProcessProbe probe;
    probe.add("OrvaneTorlu.Collector.exe", {.working_set_mib = 40.0, .pid = 4242});
    t.context.process_probe = &probe;
    auto policy = policy::load_policy(t.env);
    policy.cloud_sync_enabled = true;
    policy.gate_policies.shareActiveThreadOnly = false;
    ASSERT_TRUE(policy::save_policy(t.env, policy));
    t.save_session(t.fresh_session());
    // Pointing the database at a directory makes it unusable, yet the status is still built from
    // the probe, the policy and the fixed cards.
    const auto blocked = t.dir / "blocked.db";
    std::filesystem::create_directories(blocked);
    t.env.set("ORVANE_TORLU_DB", blocked.string());

    const McpStatus status = get_mcp_status(t.context);
    EXPECT_EQ(status.daemonPid, 4242u);
    EXPECT_FALSE(status.policies.shareActiveThreadOnly);
    ASSERT_EQ(status.clients.size(), 3u);
    EXPECT_EQ(status.clients[1].tools.front(), "Shell Checkpoints");
    EXPECT_EQ(status.lastHandoffMessage, std::nullopt);
}

}  // namespace
}  // namespace torlu::cloud
