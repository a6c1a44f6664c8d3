// Sign-in and authenticated calls through the real runner against a real keyring on a private
// session bus, while that keyring is locked, restarted or stuck.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "platform/base64.h"
#include "platform/file_replace.h"
#include "platform/posix/keyring_sealer.h"
#include "platform/sha256.h"
#include "records/json.h"
#include "support/child_process.h"
#include "support/fake_cloud_service.h"
#include "support/posix/private_keyring.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit_code = -1;
    std::string out;
};

std::string token_answer(const std::string& tenant) {
    return R"({"token":"access-)" + tenant + R"(","tenant_id":")" + tenant +
           R"(","email":"me@example.com","refresh_token":")" + std::string(43, 'R') +
           R"(","expires_in":600,"hkdf_salt":"s"})";
}

// Every file under a folder with its content, to show that a refused call changed nothing.
std::map<std::string, std::string> files_under(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The database and its lock are not credentials; the settings row is read on its own.
        if (entry.is_regular_file() && !name.starts_with("torlu.db") &&
            name != "auth-session.lock") {
            files[entry.path().string()] = platform::read_file(entry.path()).value_or("?");
        }
    }
    return files;
}

class KeyringSignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::PrivateKeyring::available()) {
            GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are installed by "
                            "scripts/install-deps";
        }
        keyring.emplace(home);
        ASSERT_TRUE(keyring->started());
        service.answer("/v1/tokens", 200, R"({"token":"ot_pat_1"})");
    }

    Outcome invoke(std::vector<std::string> args) {
        args.insert(args.begin(), TORLU_INVOKE_PATH);
        const std::vector<std::string> environment = {
            "LOCALAPPDATA=" + (dir / "appdata").string(),
            "ORVANE_TORLU_DB=" + (dir / "db" / "torlu.db").string(),
            "HOME=" + home.string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "ORVANE_CLOUD_SYNC_URL=" + service.base_url(),
            keyring->bus_entry()};
        Outcome run;
        run.exit_code =
            testing::run_child_process(args, environment, dir / "stdout", dir / "stderr");
        run.out = platform::read_file(dir / "stdout").value_or("<no stdout>");
        return run;
    }

    Outcome sign_in(const std::string& tenant) {
        service.answer("/auth/token", 200, token_answer(tenant));
        return invoke({"complete_pairing_code", R"({"code":"AB2CD3"})"});
    }

    // The credentials, the key's folder and the policy, as files.
    std::map<std::string, std::string> stored() {
        auto files = files_under(dir / "db");
        files.merge(files_under(dir / "appdata"));
        files.merge(files_under(key_folder));
        return files;
    }

    testing::TempDir dir;
    fs::path home = dir / "home";
    fs::path key_folder = home / ".local/share" / "OrvaneTorluKey";
    testing::FakeCloudService service;
    std::optional<testing::PrivateKeyring> keyring;
};

TEST_F(KeyringSignIn, AKeyringThatCannotBeReadChangesNothingAndDrawsNoSecondKey) {
    ASSERT_EQ(sign_in("tenant-a").exit_code, 0);
    ASSERT_EQ(invoke({"issue_personal_mcp_token", "{}"}).out, "\"ot_pat_1\"\n");
    ASSERT_FALSE(fs::exists(key_folder / "sealing.key")) << "the key is in the keyring";

    struct Case {
        const char* name;
        void (*make)(const testing::PrivateKeyring&);
        void (*mend)(const testing::PrivateKeyring&);
        std::string_view text;
    };
    const Case cases[] = {
        {"locked", [](const auto& k) { ASSERT_TRUE(k.lock()); },
         [](const auto& k) { ASSERT_TRUE(k.unlock()); }, platform::kKeyringLocked},
        // The bus starts the daemon again on the next call, its collection locked.
        {"killed and restarted", [](const auto& k) { k.kill_daemon(); },
         [](const auto& k) { ASSERT_TRUE(k.unlock()); }, platform::kKeyringLocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(*keyring);
        const auto before = stored();
        const auto token_requests = service.requests_to("/auth/token").size();
        for (const Outcome& refused :
             {sign_in("tenant-b"), invoke({"issue_personal_mcp_token", "{}"})}) {
            EXPECT_EQ(refused.exit_code, 1);
            EXPECT_EQ(refused.out, "\"" + std::string(c.text) + "\"\n");
        }
        EXPECT_EQ(stored(), before) << "no file, no key, no policy changed";
        EXPECT_EQ(service.requests_to("/auth/token").size(), token_requests)
            << "the pairing code is not spent";
        c.mend(*keyring);
        EXPECT_EQ(invoke({"issue_personal_mcp_token", "{}"}).out, "\"ot_pat_1\"\n");
        EXPECT_EQ(sign_in("tenant-b").exit_code, 0);
        EXPECT_EQ(sign_in("tenant-a").exit_code, 0);
        EXPECT_FALSE(fs::exists(key_folder / "sealing.key")) << "no second key";
    }
}

// The keyring answers, unlocked, but no longer with the key the user's files were sealed under:
// its item deleted, a new login keyring made (as after a password reset), an older copy holding
// another key restored. Each time the user learns why the session is gone, signs in again to
// the same tenant and to another with one code each, and can sign out.
TEST_F(KeyringSignIn, AKeyringThatLostTheKeyLetsTheUserSignInAgain) {
    ASSERT_EQ(sign_in("tenant-a").exit_code, 0);
    const fs::path older_copy = dir / "older-keyrings";
    fs::copy(keyring->files(), older_copy, fs::copy_options::recursive);

    struct Case {
        const char* name;
        bool (*lose)(const testing::PrivateKeyring&, const fs::path& older_copy);
    };
    const Case cases[] = {
        {"item cleared", [](const auto& k, const fs::path&) { return k.clear_sealing_key(); }},
        {"new login keyring", [](const auto& k, const fs::path&) { return k.start_over(); }},
        {"older keyring with another key restored",
         [](const auto& k, const fs::path& copy) { return k.start_over(copy); }},
    };
    const std::string removed =
        "\"The TORLU key in the system keyring was removed; sign in again\"\n";
    int set_aside = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sign_in("tenant-a").exit_code, 0);
        const auto tokens = service.requests_to("/v1/tokens").size();
        ASSERT_TRUE(c.lose(*keyring, older_copy));

        EXPECT_EQ(invoke({"issue_personal_mcp_token", "{}"}).out, removed);
        EXPECT_EQ(service.requests_to("/v1/tokens").size(), tokens);

        const auto codes = service.requests_to("/auth/token").size();
        const Outcome again = sign_in("tenant-a");
        EXPECT_EQ(again.exit_code, 0) << again.out;
        EXPECT_EQ(service.requests_to("/auth/token").size(), codes + 1) << "one code";
        EXPECT_TRUE(
            fs::exists(dir / "db" /
                       ("opaque-" + platform::base64url_encode(platform::sha256("tenant-a")) +
                        ".unopened-" + std::to_string(++set_aside) + ".dpapi")))
            << "the backup key the lost key sealed is kept aside";
        EXPECT_EQ(invoke({"issue_personal_mcp_token", "{}"}).out, "\"ot_pat_1\"\n");

        const Outcome other = sign_in("tenant-b");
        EXPECT_EQ(other.exit_code, 0) << other.out;
        EXPECT_EQ(service.requests_to("/auth/token").size(), codes + 2);
        EXPECT_EQ(invoke({"issue_personal_mcp_token", "{}"}).out, "\"ot_pat_1\"\n");

        const Outcome logout = invoke({"logout_account"});
        EXPECT_EQ(logout.exit_code, 0) << logout.out;
        EXPECT_FALSE(fs::exists(dir / "db" / "auth-session.dpapi"));
        EXPECT_FALSE(fs::exists(key_folder / "sealing.key")) << "the new key is in the keyring";
    }
}

// A stopped daemon keeps its name on the bus and answers nothing: the call gives up within the
// bound instead of the bus's 25 s per call.
TEST_F(KeyringSignIn, AStoppedKeyringIsGivenUpWithinTheBound) {
    ASSERT_EQ(sign_in("tenant-a").exit_code, 0);
    keyring->stop_daemon();
    const auto before = stored();
    const auto started = std::chrono::steady_clock::now();
    const Outcome refused = sign_in("tenant-b");
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(refused.out, "\"" + std::string(platform::kKeyringSilent) + "\"\n");
    EXPECT_LT(waited, std::chrono::seconds(15));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(service.requests_to("/auth/token").size(), 1u);
    keyring->resume_daemon();
    EXPECT_EQ(sign_in("tenant-b").exit_code, 0);
}

// A store an earlier version split while the keyring was locked: tenant B's backup key sealed
// under a key file beside the keyring's key. It is read, and the sign-in keeps that backup key.
TEST_F(KeyringSignIn, AStoreWithTwoKeysIsRead) {
    ASSERT_EQ(sign_in("tenant-a").exit_code, 0);
    const fs::path stray_home = dir / "stray-home";
    fs::create_directories(stray_home);
    const std::string backup_key(43, 'B');
    const std::string backup_file =
        (dir / "db" /
         ("opaque-" + platform::base64url_encode(platform::sha256("tenant-b")) + ".dpapi"))
            .string();
    const std::string seal =
        std::string(TORLU_SEAL_PROBE) + " seal " + backup_file + " '\"" + backup_key + "=\"'";
    ASSERT_EQ(std::system(("env -i HOME=" + stray_home.string() + " " + seal).c_str()), 0);
    fs::copy_file(stray_home / ".local/share/OrvaneTorluKey/sealing.key",
                  key_folder / "sealing.key");

    ASSERT_EQ(sign_in("tenant-b").exit_code, 0);
    const std::string unseal = "env -i HOME=" + home.string() + " " + keyring->bus_entry() + " " +
                               TORLU_SEAL_PROBE + " unseal " +
                               (dir / "db" / "auth-session.dpapi").string() + " > " +
                               (dir / "session.json").string();
    ASSERT_EQ(std::system(unseal.c_str()), 0);
    const auto saved = OrderedJson::parse(platform::read_file(dir / "session.json").value_or("{}"));
    EXPECT_EQ(saved["tenant_id"], "tenant-b");
    EXPECT_EQ(saved["opaque_key"], backup_key + "=");
}

}  // namespace
}  // namespace torlu
