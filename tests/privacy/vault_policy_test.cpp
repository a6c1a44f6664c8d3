/*
 * Tests the vault policy commands and the pure functions behind them. `apply_vault_patch` merges a
 * JSON patch into a `PolicyFile`, taking each known key only when it has the right type;
 * `build_vault_policy` and `current_exclusion_wording` shape the view; `build_capture_primitives`
 * overlays stored switches on a fixed catalogue. The fixture-based tests drive the context
 * commands against a test data folder and database. They check what is stored, what events the
 * shell receives and in what order, and how a failed save or a poisoned policy lock stops each
 * writer while the readers keep working.
 */
#include "privacy/vault/vault_policy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data_dir.h"
#include "policy/policy_file.h"
#include "privacy/vault/capture_primitives.h"
#include "privacy/vault/policy_switches.h"
#include "privacy/vault/vault_patch.h"
#include "records/json_form.h"
#include "support/default_vault_view.h"
#include "support/test_context.h"

namespace torlu::privacy {
namespace {

using policy::ExclusionRule;
using policy::PolicyFile;

// Returns no bytes for any collector state; `update_vault_policy` takes such a callback, and these
// tests need no data from it.
std::span<const unsigned char> no_icon(CollectorState) {
    return {};
}

// Each patch against the default policy: what it leaves in the file.
TEST(ApplyVaultPatch, TakesEachKeyOnlyWithItsType) {
    // Each case gives the patch text, how the default policy should change, and the shield value
    // the patch call should return.
    struct Case {
        const char* patch;
        void (*expect)(PolicyFile&);
        std::optional<bool> shield;
    };
    // A patch that is not an object is ignored; retention accepts only integer JSON values in 0
    // through 4294967295, so 90.0 and 9e1 are refused as non-integers; the switch keys want real
    // booleans, the hotkey any string kept verbatim, and exclusions a whole array.
    const Case cases[] = {
        {R"({})", [](PolicyFile&) {}, std::nullopt},
        {R"(5)", [](PolicyFile&) {}, std::nullopt},
        {R"([{"retentionDays":90}])", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":90})", [](PolicyFile& p) { p.retention_days = 90; }, std::nullopt},
        {R"({"retentionDays":0})", [](PolicyFile& p) { p.retention_days = 0; }, std::nullopt},
        {R"({"retentionDays":4294967295})", [](PolicyFile& p) { p.retention_days = 4294967295u; },
         std::nullopt},
        {R"({"retentionDays":4294967296})", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":-1})", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":90.5})", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":90.0})", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":9e1})", [](PolicyFile&) {}, std::nullopt},
        {R"({"retentionDays":"90"})", [](PolicyFile&) {}, std::nullopt},
        {R"({"privateShield":true})",
         [](PolicyFile& p) { p.collector_state = CollectorState::shield; }, true},
        {R"({"privateShield":false})",
         [](PolicyFile& p) { p.collector_state = CollectorState::live; }, false},
        {R"({"privateShield":"true"})", [](PolicyFile&) {}, std::nullopt},
        {R"({"privateShield":1})", [](PolicyFile&) {}, std::nullopt},
        {R"({"cloudSyncEnabled":true})", [](PolicyFile& p) { p.cloud_sync_enabled = true; },
         std::nullopt},
        {R"({"cloudSyncEnabled":null})", [](PolicyFile&) {}, std::nullopt},
        {R"({"globalHotkey":""})", [](PolicyFile& p) { p.global_hotkey = ""; }, std::nullopt},
        {R"({"globalHotkey":" Alt + Space "})",
         [](PolicyFile& p) { p.global_hotkey = " Alt + Space "; }, std::nullopt},
        {R"({"globalHotkey":7})", [](PolicyFile&) {}, std::nullopt},
        {R"({"launchAtLogin":false})", [](PolicyFile& p) { p.launch_at_login = false; },
         std::nullopt},
        {R"({"launchAtLogin":"no"})", [](PolicyFile&) {}, std::nullopt},
        {R"({"exclusions":[]})", [](PolicyFile& p) { p.exclusions.clear(); }, std::nullopt},
        {R"({"exclusions":[{"id":"a","label":"A","policy":"Auto-Redact","removable":true},
                            ["b","B","Excluded",false]]})",
         [](PolicyFile& p) {
             // Exclusion rules decode from either the keyed object form or a four-element array,
             // and stored wording is kept as sent, not renamed.
             p.exclusions = {{"a", "A", "Auto-Redact", true}, {"b", "B", "Excluded", false}};
         },
         std::nullopt},
        // One rule that does not decode keeps the whole old list.
        {R"({"exclusions":[{"id":"a","label":"A","policy":"P","removable":true},
                            {"label":"B","policy":"P","removable":true}]})",
         [](PolicyFile&) {}, std::nullopt},
        {R"({"exclusions":{"id":"a"}})", [](PolicyFile&) {}, std::nullopt},
        {R"({"exclusions":null})", [](PolicyFile&) {}, std::nullopt},
        // Keys the vault does not own are not touched.
        {R"({"morningReportEnabled":false,"collector_state":"paused","gatePolicies":{}})",
         [](PolicyFile&) {}, std::nullopt},
        {R"({"privateShield":true,"retentionDays":7,"launchAtLogin":false})",
         [](PolicyFile& p) {
             // Several owned keys in one patch are all applied, and the shield value is still
             // reported.
             p.collector_state = CollectorState::shield;
             p.retention_days = 7;
             p.launch_at_login = false;
         },
         true},
    };
    platform::FakeEnvironment env;
    for (const auto& c : cases) {
        // Each case starts from a fresh default, so no case sees changes from an earlier one.
        PolicyFile patched = policy::default_policy(env);
        PolicyFile expected = patched;
        c.expect(expected);
        // The returned optional is set only when privateShield was a boolean, which tells the
        // caller a collector state change is due.
        EXPECT_EQ(apply_vault_patch(patched, OrderedJson::parse(c.patch)), c.shield) << c.patch;
        EXPECT_EQ(patched, expected) << c.patch;
    }
}

TEST(VaultView, ShowsOlderExclusionWordingsUnderTheirCurrentNames) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    // Only the two exact older wordings are renamed; a lower-case form, a trailing space, other
    // policies and the empty string pass through unchanged.
    for (const Case c :
         {Case{"Auto-Redact", "Auto-Hidden"}, Case{"Dropped Before Write", "Never Recorded"},
          Case{"auto-redact", "auto-redact"}, Case{"Auto-Redact ", "Auto-Redact "},
          Case{"Excluded", "Excluded"}, Case{"", ""}}) {
        EXPECT_EQ(current_exclusion_wording(c.stored), c.shown);
    }
}

TEST(VaultView, CountsAThirdAssistantWithCloudSyncOrItsSecrets) {
    platform::FakeEnvironment env;
    struct Case {
        bool cloud_sync;
        bool secrets;
        std::uint64_t count;
    };
    // Two assistants always count; a third counts when cloud sync is on, when sync secrets are
    // present, or both.
    for (const Case c :
         {Case{false, false, 2}, Case{true, false, 3}, Case{false, true, 3}, Case{true, true, 3}}) {
        PolicyFile policy = policy::default_policy(env);
        policy.cloud_sync_enabled = c.cloud_sync;
        const VaultPolicy vault = build_vault_policy(policy, {.sync_secrets_present = c.secrets});
        EXPECT_EQ(vault.connectedMcpCount, c.count) << c.cloud_sync << c.secrets;
    }
}

class VaultCommandsTest : public ::testing::Test {
  protected:
    std::filesystem::path data_folder() const { return platform::app_data_dir(t.env); }
    PolicyFile stored() const { return policy::load_policy(t.env); }
    bool policy_file_exists() const { return std::filesystem::exists(policy::policy_path(t.env)); }
    // Creating a directory at the policy file's path makes any later save of the policy fail.
    void make_policy_unwritable() {
        std::filesystem::create_directories(policy::policy_path(t.env));
    }

    testing::TestContext t;
};

TEST_F(VaultCommandsTest, AnEmptyPatchWritesTheDefaultPolicyAndAnswersTheDefaultView) {
    ASSERT_FALSE(policy_file_exists());
    // With no policy file yet, even an empty patch writes the full default policy to disk.
    auto vault = update_vault_policy(t.context, OrderedJson::object(), &no_icon);
    ASSERT_TRUE(vault) << vault.error();
    EXPECT_TRUE(policy_file_exists());
    EXPECT_EQ(stored(), policy::default_policy(t.env));
    EXPECT_EQ(to_compact_text(to_ordered_json(*vault)), testing::kDefaultVaultView);
    // Nothing changed the shield, so no event is sent to the shell.
    EXPECT_TRUE(t.shell.events.empty());
}

TEST_F(VaultCommandsTest, StoresOldWordingsAsSentAndShowsThemRenamed) {
    auto vault = update_vault_policy(
        t.context,
        OrderedJson::parse(
            R"({"exclusions":[{"id":"x","label":"X","policy":"Auto-Redact","removable":true}]})"),
        &no_icon);
    ASSERT_TRUE(vault);
    // The file keeps the older wording as sent, while the returned view and a later
    // `get_vault_policy` both show the current name.
    EXPECT_EQ(stored().exclusions, (std::vector<ExclusionRule>{{"x", "X", "Auto-Redact", true}}));
    EXPECT_EQ(vault->exclusions, (std::vector<ExclusionRule>{{"x", "X", "Auto-Hidden", true}}));
    EXPECT_EQ(get_vault_policy(t.context).exclusions, vault->exclusions);
}

TEST_F(VaultCommandsTest, PrivateShieldGoesThroughTheCollectorState) {
    {
        // The pause time is set to -1 first, so the test can see that turning on the shield writes
        // it back as 0.
        auto connection = t.database.open();
        ASSERT_TRUE(connection->execute_batch(
            "UPDATE user_settings SET capture_paused_until = -1 WHERE id = 1"));
    }
    auto vault =
        update_vault_policy(t.context, OrderedJson::parse(R"({"privateShield":true})"), &no_icon);
    ASSERT_TRUE(vault) << vault.error();
    EXPECT_TRUE(vault->privateShield);
    EXPECT_EQ(stored().collector_state.text(), "shield");
    auto connection = t.database.open();
    auto row = connection->prepare("SELECT capture_paused_until FROM user_settings");
    ASSERT_TRUE(row->step().value_or(false));
    // If no value can be read, -999 is used, which makes the check fail rather than pass.
    EXPECT_EQ(row->column_int64(0).value_or(-999), 0);
    // The state change sends two events: the collector-state event first, then one carrying the
    // new paused-until and state.
    ASSERT_EQ(t.shell.events.size(), 2u);
    EXPECT_EQ(t.shell.events[0].first, "torlu://collector-state");
    EXPECT_EQ(to_compact_text(t.shell.events[1].second), R"({"pausedUntil":0,"state":"shield"})");

    // A text is not a switch: nothing changes, nothing is said.
    t.shell.events.clear();
    // A string is not a boolean, so the shield stays on and no event is sent.
    vault = update_vault_policy(t.context, OrderedJson::parse(R"({"privateShield":"false"})"),
                                &no_icon);
    ASSERT_TRUE(vault);
    EXPECT_TRUE(vault->privateShield);
    EXPECT_TRUE(t.shell.events.empty());

    vault =
        update_vault_policy(t.context, OrderedJson::parse(R"({"privateShield":false})"), &no_icon);
    ASSERT_TRUE(vault);
    EXPECT_FALSE(vault->privateShield);
    EXPECT_EQ(stored().collector_state.text(), "live");
    // Turning the shield off stores live and again reports paused-until 0 in the last event.
    EXPECT_EQ(to_compact_text(t.shell.events.back().second), R"({"pausedUntil":0,"state":"live"})");
}

TEST_F(VaultCommandsTest, AFailedSaveFailsBeforeTheShieldIsApplied) {
    // The save fails, and the non-empty error plus the empty event list show that no shield change
    // or event happens before it.
    make_policy_unwritable();
    auto vault =
        update_vault_policy(t.context, OrderedJson::parse(R"({"privateShield":true})"), &no_icon);
    ASSERT_FALSE(vault);
    EXPECT_FALSE(vault.error().empty());
    EXPECT_TRUE(t.shell.events.empty());
}

TEST_F(VaultCommandsTest, APoisonedPolicyLockFailsEveryChange) {
    // Once the lock is poisoned, each writer fails with the same text before touching the file, so
    // no policy file is created.
    t.state.policy_lock.poison();
    const std::string poisoned = "poisoned lock: another task failed inside";
    EXPECT_EQ(update_vault_policy(t.context, OrderedJson::object(), &no_icon).error(), poisoned);
    EXPECT_EQ(update_gate_policy(t.context, {}).error(), poisoned);
    EXPECT_EQ(set_morning_report_pref(t.context, false).error(), poisoned);
    EXPECT_EQ(toggle_capture_primitive(t.context, "chrome_mv3", false).error(), poisoned);
    EXPECT_FALSE(policy_file_exists());
    // The readers take no lock.
    EXPECT_EQ(get_capture_primitives(t.context).size(), 7u);
    EXPECT_EQ(get_vault_policy(t.context).retentionDays, 30u);
}

TEST_F(VaultCommandsTest, ShowsTheSurroundingFilesOfTheDataFolder) {
    // With none of the surrounding files present, the browser is not paired, two assistants are
    // counted and the database size is zero.
    VaultPolicy vault = get_vault_policy(t.context);
    EXPECT_FALSE(vault.chromeMv3Paired);
    EXPECT_EQ(vault.connectedMcpCount, 2u);
    EXPECT_EQ(vault.sqliteMb, 0.0);

    // Stored with cloud sync off, so only the marker can count the third assistant.
    ASSERT_TRUE(policy::save_policy(t.env, policy::default_policy(t.env)));
    std::filesystem::create_directories(data_folder() / "bin");
    // The host manifest in the bin folder is what marks the browser as paired; only its presence
    // is checked here, given its contents are just "{}".
    std::ofstream(data_folder() / "bin" / "com.orvane.torlu.host.json") << "{}";
    std::ofstream(data_folder() / "sync-secrets.json") << "{}";
    // The database file is made at the path the vault reads its size from and grown to 2,097,152
    // bytes, which is 2 MiB, shown as 2.0.
    const auto db = t.dir / "db" / "torlu.db";
    std::filesystem::create_directories(db.parent_path());
    std::ofstream(db).close();
    std::filesystem::resize_file(db, 2'097'152);
    vault = get_vault_policy(t.context);
    EXPECT_TRUE(vault.chromeMv3Paired);
    EXPECT_EQ(vault.connectedMcpCount, 3u);
    EXPECT_EQ(vault.sqliteMb, 2.0);
    // Cloud sync stays off in the stored policy, so the third assistant came only from the secrets
    // file.
    EXPECT_FALSE(vault.cloudSyncEnabled);
}

TEST_F(VaultCommandsTest, GatesAndMorningReportAreStoredWhole) {
    // The gate struct is stored whole, all three fields at once.
    ASSERT_TRUE(update_gate_policy(t.context, {.requireApprovalExternal = false,
                                               .shareActiveThreadOnly = true,
                                               .autoRedactSecrets = false}));
    EXPECT_EQ(stored().gate_policies, (policy::GatePolicy{false, true, false}));

    // The reply holds the value now stored, and changing this preference leaves the gates as they
    // were.
    auto answer = set_morning_report_pref(t.context, false);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(stored().morning_report_enabled);
    EXPECT_EQ(stored().gate_policies, (policy::GatePolicy{false, true, false}));
    EXPECT_TRUE(*set_morning_report_pref(t.context, true));
    EXPECT_TRUE(stored().morning_report_enabled);
}

TEST_F(VaultCommandsTest, ChangesRefuseAnUnwritablePolicyWithTheSaveError) {
    // Each writer returns an error when the save hits the directory in the policy's place.
    make_policy_unwritable();
    EXPECT_FALSE(update_gate_policy(t.context, {}));
    EXPECT_FALSE(set_morning_report_pref(t.context, true));
    EXPECT_FALSE(toggle_capture_primitive(t.context, "chrome_mv3", true));
}

TEST(CapturePrimitives, ListsTheCatalogueInOrder) {
    platform::FakeEnvironment env;
    PolicyFile policy = policy::default_policy(env);
    // Setting `primitives` to an empty map makes every entry fall back to its catalogue default:
    // the first five on, the last two off and marked as recommended off.
    policy.primitives.clear();  // every source shows its default
    const auto primitives = build_capture_primitives(policy);
    ASSERT_EQ(primitives.size(), 7u);
    std::string text;
    text += to_compact_text(to_ordered_json(primitives));
    EXPECT_EQ(
        text,
        "[{\"id\":\"active_windows\",\"title\":\"Active Apps & Windows\",\"subtitle\":"
        "\"Remembers which desktop apps and documents you were working in.\",\"enabled\":true,"
        "\"recommendedOff\":false},"
        "{\"id\":\"clipboard_history\",\"title\":\"Clipboard Bridges\",\"subtitle\":\"Connects "
        "copied items across apps while keeping passwords hidden.\",\"enabled\":true,"
        "\"recommendedOff\":false},"
        "{\"id\":\"file_changes\",\"title\":\"Saved & Edited Files\",\"subtitle\":\"Tracks files "
        "changed in Desktop, Downloads, and project folders.\",\"enabled\":true,"
        "\"recommendedOff\":false},"
        "{\"id\":\"chrome_mv3\",\"title\":\"Chrome Browser Tabs\",\"subtitle\":\"Saves open tabs "
        "and unsaved form drafts if your browser closes unexpectedly.\",\"enabled\":true,"
        "\"recommendedOff\":false},"
        "{\"id\":\"focus_cadence\",\"title\":\"Work Focus Rhythm\",\"subtitle\":\"Scores active "
        "tasks so passing browsing never clutters your workspace.\",\"enabled\":true,"
        "\"recommendedOff\":false},"
        "{\"id\":\"active_call_audio\",\"title\":\"Meeting Audio (Off by Default)\",\"subtitle\":"
        "\"Optional local-only voice context only when you turn it on manually.\",\"enabled\":"
        "false,\"recommendedOff\":true},"
        "{\"id\":\"visual_fallback\",\"title\":\"Screen Captures (Blocked by Policy)\","
        "\"subtitle\":\"Zero continuous screenshots are ever taken or saved by TORLU.\","
        "\"enabled\":false,\"recommendedOff\":true}]");
}

TEST(CapturePrimitives, ShowTheStoredSwitchesButNeverScreenCaptures) {
    platform::FakeEnvironment env;
    PolicyFile policy = policy::default_policy(env);
    // An unknown id such as "keystrokes" is stored but never adds an entry, so the list stays at
    // the seven catalogue entries.
    policy.primitives = {{"active_windows", false},
                         {"active_call_audio", true},
                         {"visual_fallback", true},
                         {"keystrokes", true}};
    const auto primitives = build_capture_primitives(policy);
    ASSERT_EQ(primitives.size(), 7u);
    EXPECT_FALSE(primitives[0].enabled);  // active_windows as stored
    EXPECT_TRUE(primitives[1].enabled);   // clipboard_history missing: its default
    EXPECT_TRUE(primitives[5].enabled);   // active_call_audio as stored
    // Screen captures show as off even when stored on.
    EXPECT_FALSE(primitives[6].enabled);  // visual_fallback: never on
}

TEST_F(VaultCommandsTest, ToggleStoresAnyIdButScreenCapturesOnlyOff) {
    // Asking to enable screen captures stores false instead, while the call still succeeds.
    ASSERT_TRUE(toggle_capture_primitive(t.context, "visual_fallback", true));
    EXPECT_FALSE(stored().primitives.at("visual_fallback"));
    ASSERT_TRUE(toggle_capture_primitive(t.context, "keystrokes", true));
    // Ids are not checked against the catalogue: the empty id and a different-case id are stored
    // as separate keys.
    ASSERT_TRUE(toggle_capture_primitive(t.context, "", false));
    ASSERT_TRUE(toggle_capture_primitive(t.context, "Visual_Fallback", true));
    ASSERT_TRUE(toggle_capture_primitive(t.context, "chrome_mv3", false));
    const PolicyFile policy = stored();
    EXPECT_TRUE(policy.primitives.at("keystrokes"));
    EXPECT_FALSE(policy.primitives.at(""));
    EXPECT_TRUE(policy.primitives.at("Visual_Fallback"));
    // The map holds each distinct key once, and the three ids not in the catalogue sit beside the
    // entries already there.
    EXPECT_EQ(policy.primitives.size(), 10u);
    const auto primitives = get_capture_primitives(t.context);
    ASSERT_EQ(primitives.size(), 7u);
    // The view shows the stored chrome_mv3 switch and still keeps screen captures off, even though
    // "Visual_Fallback" is stored as on under a different key.
    EXPECT_FALSE(primitives[3].enabled);  // chrome_mv3
    EXPECT_FALSE(primitives[6].enabled);
}

}  // namespace
}  // namespace torlu::privacy
