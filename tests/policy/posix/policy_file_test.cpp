/*
 * Tests loading, saving and changing the collector policy file through a fake environment whose
 * LOCALAPPDATA points into a temporary folder, so every path the code computes lands inside `dir`.
 * The fixture writes and reads raw bytes at policy_path(env), so tests can compare stored text
 * exactly against kDefaultPolicyText or one-line variants from default_with. load_policy falls
 * back to default_policy for missing, invalid, non-regular or oversized files. change_policy takes
 * state.policy_lock, reads, applies the callback and saves; it answers an error and leaves the
 * file as it was when it cannot read or write. Process-level cases use fork, a child with dropped
 * privileges, or a private tmpfs via on_small_disk.
 */
#include "policy/policy_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "support/temp_dir.h"

namespace torlu::policy {
namespace {

// The exact bytes save_policy writes for default_policy(env) when no cloud sync URL or marker is
// present: 1008 bytes with no trailing newline. Many tests build their inputs by replacing text
// inside it, so edits here change what default_with finds.
constexpr std::string_view kDefaultPolicyText = R"policy({
  "collector_state": "live",
  "cloud_sync_enabled": false,
  "retention_days": 30,
  "global_hotkey": "Ctrl + K",
  "launch_at_login": true,
  "morning_report_enabled": true,
  "primitives": {
    "active_call_audio": false,
    "active_windows": true,
    "chrome_mv3": true,
    "clipboard_history": true,
    "file_changes": true,
    "focus_cadence": true,
    "visual_fallback": false
  },
  "gate_policies": {
    "requireApprovalExternal": true,
    "shareActiveThreadOnly": true,
    "autoRedactSecrets": true
  },
  "exclusions": [
    {
      "id": "pw-mgrs",
      "label": "Password Managers (1Password, Bitwarden)",
      "policy": "Auto-Hidden",
      "removable": false
    },
    {
      "id": "incognito",
      "label": "Private Browsing & Banking Sites",
      "policy": "Excluded",
      "removable": false
    },
    {
      "id": "env-secrets",
      "label": "Secret Key & Environment Files (.env, .pem, .key)",
      "policy": "Never Recorded",
      "removable": false
    }
  ]
})policy";

class PolicyFileTest : public ::testing::Test {
  protected:
    // Runs after `dir` and `env` are both constructed, so the temporary folder exists before the
    // variable names it.
    PolicyFileTest() { env.set("LOCALAPPDATA", (dir / "appdata").string()); }

    void write_policy(std::string_view text) {
        // Creates the parent folders first, because the tests write before any save has made them.
        std::filesystem::create_directories(policy_path(env).parent_path());
        // Binary mode keeps line endings and added bytes exactly as given; nothing is appended
        // after the text.
        std::ofstream(policy_path(env), std::ios::binary) << text;
    }
    std::string read_policy() { return platform::read_file(policy_path(env)).value_or("<none>"); }

    // The default text with one line replaced, for "the file differs only here" cases.
    static std::string default_with(std::string_view from, std::string_view to) {
        std::string text(kDefaultPolicyText);
        // Only the first occurrence is replaced. For example, default_with("\"live\"",
        // "\"shield\"") changes just the collector_state value.
        const auto at = text.find(from);
        // EXPECT rather than ASSERT, so a missing pattern is reported against the calling test,
        // which keeps running.
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        return text;
    }

    testing::TempDir dir;
    platform::FakeEnvironment env;
};

TEST_F(PolicyFileTest, DefaultPolicyIsWrittenByteForByte) {
    ASSERT_TRUE(save_policy(env, default_policy(env)));
    // Pins the length so an accidental edit to the expected text shows up as a size change as
    // well.
    EXPECT_EQ(kDefaultPolicyText.size(), 1008u);
    EXPECT_EQ(read_policy(), kDefaultPolicyText);
}

TEST_F(PolicyFileTest, MissingFileGivesDefaultsAndWritesNothing) {
    EXPECT_EQ(load_policy(env), default_policy(env));
    // Loading alone never creates the file.
    EXPECT_FALSE(std::filesystem::exists(policy_path(env)));
    EXPECT_TRUE(load_policy(env).morning_report_enabled);
}

TEST_F(PolicyFileTest, InvalidFilesGiveTheDefaultPolicy) {
    const std::string shield_state = default_with("\"live\"", "\"shield\"");
    // Each case breaks one rule: empty or blank text, trailing garbage, a fraction, a negative
    // number, negative zero, or 4294967296, one past the uint32 maximum that loads at 573. Others
    // are a missing required global_hotkey, a duplicate member at the top level, in gate_policies
    // or in an exclusion, null for a string, 1 for a boolean, arrays of 8 and 10 elements against
    // the 9 accepted at 583, and a string with malformed bytes.
    const std::string cases[] = {
        "",
        "   \n",
        "\xEF\xBB\xBF" + shield_state,
        shield_state + "x",
        default_with("\"retention_days\": 30", "\"retention_days\": 30.0"),
        default_with("\"retention_days\": 30", "\"retention_days\": -1"),
        default_with("\"retention_days\": 30", "\"retention_days\": -0"),
        default_with("\"retention_days\": 30", "\"retention_days\": 4294967296"),
        default_with("\"global_hotkey\": \"Ctrl + K\",\n", ""),
        default_with("\"launch_at_login\": true,",
                     "\"launch_at_login\": true, \"launch_at_login\": false,"),
        default_with("\"autoRedactSecrets\": true",
                     "\"autoRedactSecrets\": true, \"autoRedactSecrets\": true"),
        default_with(
            "\"removable\": false\n    },\n    {\n      \"id\": \"incognito\"",
            "\"removable\": false, \"id\": \"x\"\n    },\n    {\n      \"id\": \"incognito\""),
        default_with("\"collector_state\": \"live\"", "\"collector_state\": null"),
        default_with("\"file_changes\": true", "\"file_changes\": 1"),
        "[\"shield\", false, 30, \"K\", true, true, {}, [true, true, true]]",
        "[\"shield\", false, 30, \"K\", true, true, {}, [true, true, true], [], 1]",
        "\"shield\xC3\x28\"",
    };
    // The same fixture file is overwritten for each case, so no case depends on an earlier one.
    for (const auto& text : cases) {
        write_policy(text);
        EXPECT_EQ(load_policy(env), default_policy(env)) << text;
    }
}

TEST_F(PolicyFileTest, ValidVariantsLoadAsStored) {
    // 4294967295 is the uint32 maximum and still loads.
    write_policy(default_with("\"retention_days\": 30", "\"retention_days\": 4294967295"));
    EXPECT_EQ(load_policy(env).retention_days, 4294967295u);

    // Unlike global_hotkey, a missing morning_report_enabled is not an error and falls back to
    // true.
    write_policy(default_with("  \"morning_report_enabled\": true,\n", ""));
    EXPECT_TRUE(load_policy(env).morning_report_enabled);

    // A duplicate inside primitives is accepted and the later value wins, unlike duplicates in
    // gate_policies or at the top level.
    write_policy(default_with("\"active_windows\": true",
                              "\"active_windows\": true, \"active_windows\": false"));
    EXPECT_FALSE(load_policy(env).primitives.at("active_windows"));

    // The positional array form, in member order; an empty object for primitives and an empty
    // array for exclusions leave both empty.
    write_policy(R"(["shield", true, 7, "Alt + T", false, false, {}, [false, true, true], []])");
    auto policy = load_policy(env);
    EXPECT_EQ(policy.collector_state, "shield");
    EXPECT_EQ(policy.retention_days, 7u);
    EXPECT_FALSE(policy.gate_policies.requireApprovalExternal);
    EXPECT_TRUE(policy.primitives.empty());
    EXPECT_TRUE(policy.exclusions.empty());
    // Saving writes the object form, with the empty containers rendered inline as {} and [].
    ASSERT_TRUE(save_policy(env, policy));
    EXPECT_NE(read_policy().find("\"primitives\": {},\n"), std::string::npos);
    EXPECT_NE(read_policy().find("\"exclusions\": []\n}"), std::string::npos);
}

TEST_F(PolicyFileTest, UnknownKeysLoadAndDisappearOnSave) {
    // Unknown members are ignored on load while the known ones still apply.
    write_policy(default_with("\"collector_state\": \"live\"",
                              "\"future\": [1, {\"a\": 2}], \"collector_state\": \"paused\""));
    auto policy = load_policy(env);
    EXPECT_EQ(policy.collector_state, "paused");
    ASSERT_TRUE(save_policy(env, policy));
    EXPECT_EQ(read_policy().find("future"), std::string::npos);
}

// The default for cloud sync is false when the URL variable is unset or empty and true for any
// non-empty value, even a single space.
TEST_F(PolicyFileTest, CloudSyncDefaultFollowsEnvironmentAndMarker) {
    EXPECT_FALSE(default_policy(env).cloud_sync_enabled);
    env.set("ORVANE_CLOUD_SYNC_URL", "");
    EXPECT_FALSE(default_policy(env).cloud_sync_enabled);
    env.set("ORVANE_CLOUD_SYNC_URL", " ");
    EXPECT_TRUE(default_policy(env).cloud_sync_enabled);
    env.unset("ORVANE_CLOUD_SYNC_URL");
    // Only the marker path's existence counts, so a folder made there turns the default on.
    std::filesystem::create_directories(dir / "appdata" / "OrvaneTorlu" / "sync-secrets.json");
    EXPECT_TRUE(default_policy(env).cloud_sync_enabled);

    // A stored file is returned as stored: the rule feeds the default only.
    write_policy(kDefaultPolicyText);
    // The stored false wins over the marker still present on disk.
    EXPECT_FALSE(load_policy(env).cloud_sync_enabled);
}

TEST_F(PolicyFileTest, StringsAreEscapedLikeJson) {
    auto policy = default_policy(env);
    // Covers quote, backslash, slash, a control byte, 0x7F, a non-ASCII character and a newline.
    policy.global_hotkey = "a\"b\\c/\x01\x7F\u00e9\n";
    ASSERT_TRUE(save_policy(env, policy));
    // Only the quote, the backslash, the control byte and the newline are escaped; the slash, 0x7F
    // and the UTF-8 bytes stay raw. The reload at 626 must give back the same string.
    EXPECT_NE(read_policy().find(R"("global_hotkey": "a\"b\\c/\u0001)"
                                 "\x7F\u00e9\\n\""),
              std::string::npos);
    EXPECT_EQ(load_policy(env).global_hotkey, policy.global_hotkey);
}

TEST_F(PolicyFileTest, ChangeWritesDefaultsPlusTheChangeOverAnInvalidFile) {
    write_policy("not json");
    AppState state(std::chrono::steady_clock::now());
    // Over an unparseable file, the change starts from the defaults rather than refusing.
    auto changed = change_policy(state, env, [](PolicyFile& p) { p.collector_state = "shield"; });
    ASSERT_TRUE(changed) << changed.error();
    auto expected = default_policy(env);
    expected.collector_state = "shield";
    EXPECT_EQ(load_policy(env), expected);
}

TEST_F(PolicyFileTest, ChangeRefusesToOverwriteAFileItCannotRead) {
    // A folder where the file should be: unreadable even for root.
    std::filesystem::create_directories(policy_path(env));
    AppState state(std::chrono::steady_clock::now());
    auto changed = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 1; });
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), policy_path(env).string() + " is not a regular file");
    // The refusal must leave the folder in place rather than replace it with a file.
    EXPECT_TRUE(std::filesystem::is_directory(policy_path(env)));
}

using PolicyFileDeathTest = PolicyFileTest;

TEST_F(PolicyFileDeathTest, AReadOnlyFileRefusesTheChangeAndKeepsItsText) {
    write_policy(kDefaultPolicyText);
    // Root writes anything, so the change runs as an ordinary user in a child process; the
    // folders are open to that user, so only the file's own permission can stop the save.
    namespace fs = std::filesystem;
    // The folders get every permission so that only the file's read-only mode can block the write.
    for (const fs::path& folder : {dir.path(), dir / "appdata", policy_path(env).parent_path()}) {
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(policy_path(env),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto attempt = [&] {
        // A root run switches to an unprivileged group and user, in that order, because setgid is
        // no longer allowed once setuid has dropped root. Exit code 2 marks a switch that failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(2);
        }
        AppState state(std::chrono::steady_clock::now());
        auto changed =
            change_policy(state, env, [](PolicyFile& p) { p.collector_state = "paused"; });
        // os error 13 is the system's permission-denied code.
        const bool refused = !changed && changed.error().find("(os error 13)") != std::string::npos;
        // _Exit ends the child without running the fixture's teardown, which belongs to the
        // parent.
        std::_Exit(refused && read_policy() == kDefaultPolicyText ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PolicyFileTest, PoisonedLockStopsTheChangeBeforeAnyWrite) {
    AppState state(std::chrono::steady_clock::now());
    // Poisoning before the call means the change must stop before it takes the file lock or writes
    // anything.
    state.policy_lock.poison();
    auto changed = change_policy(state, env, [](PolicyFile&) {});
    EXPECT_EQ(changed.error(), "poisoned lock: another task failed inside");
    EXPECT_FALSE(std::filesystem::exists(policy_path(env)));
}

TEST_F(PolicyFileTest, SaveFailsWithTheSystemText) {
    std::filesystem::create_directories(dir / "appdata");
    // A plain file where the app folder belongs makes creating the folder fail with a system
    // error.
    std::ofstream(dir / "appdata" / "OrvaneTorlu") << "a file where the folder should be";
    auto saved = save_policy(env, default_policy(env));
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find(" (os error "), std::string::npos) << saved.error();
}

TEST_F(PolicyFileTest, AFifoOrAnOversizedFileGivesDefaultsAndIsNotReplaced) {
    namespace fs = std::filesystem;
    const std::string shield = default_with("\"live\"", "\"shield\"");
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string refusal;  // what the change answers
    };
    const Case cases[] = {
        {"fifo",
         [&] {
             fs::create_directories(policy_path(env).parent_path());
             // Making a FIFO inside the case, after remove_all, gives each case a fresh app
             // folder.
             ASSERT_EQ(::mkfifo(policy_path(env).c_str(), 0600), 0);
         },
         policy_path(env).string() + " is not a regular file"},
        {"over 1 MiB",
         [&] { write_policy(shield + std::string((1 << 20) + 1 - shield.size(), ' ')); },
         "the policy file " + policy_path(env).string() +
             " is larger than 1 MiB; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "appdata");
        c.make();
        // Records the file type so the check at 720 proves the change did not replace the FIFO or
        // the large file with a new regular file.
        const auto before = fs::status(policy_path(env)).type();
        EXPECT_EQ(load_policy(env), default_policy(env));
        AppState state(std::chrono::steady_clock::now());
        auto changed = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 1; });
        ASSERT_FALSE(changed);
        EXPECT_EQ(changed.error(), c.refusal);
        EXPECT_EQ(fs::status(policy_path(env)).type(), before);
    }
    // Exactly 1 MiB is still a policy.
    write_policy(shield + std::string((1 << 20) - shield.size(), ' '));
    EXPECT_EQ(load_policy(env).collector_state, "shield");
}

TEST_F(PolicyFileTest, ChangesFromTwoProcessesAreAllKept) {
    constexpr std::uint32_t kChangesEach = 200;
    // Both processes share the same policy path; only the cross-process lock keeps increments from
    // being lost.
    auto add_one_each = [&] {
        AppState state(std::chrono::steady_clock::now());
        for (std::uint32_t i = 0; i < kChangesEach; ++i) {
            if (!change_policy(state, env, [](PolicyFile& p) { ++p.retention_days; })) {
                return false;
            }
        }
        return true;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _Exit keeps the forked child from running gtest's shutdown and the parent's fixture
        // teardown.
        std::_Exit(add_one_each() ? 0 : 1);
    }
    const bool ours = add_one_each();
    int status = 0;
    // Reaps the child before any ASSERT on our own result can return early.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // 30 from the default plus 2 × 200 gives 430; any lost update leaves it lower.
    EXPECT_EQ(load_policy(env).retention_days, 30 + 2 * kChangesEach);
}

TEST_F(PolicyFileTest, ASaveThroughALinkKeepsTheLinkAndTheMode) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "dotfiles");
    const auto real = dir / "dotfiles" / "policy.json";
    std::ofstream(real) << kDefaultPolicyText;
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(policy_path(env).parent_path());
    // The policy path is a symbolic link to a file whose mode is owner read and write only.
    fs::create_symlink(real, policy_path(env));

    AppState state(std::chrono::steady_clock::now());
    ASSERT_TRUE(change_policy(state, env, [](PolicyFile& p) { p.collector_state = "paused"; }));
    EXPECT_TRUE(fs::is_symlink(policy_path(env)));
    EXPECT_EQ(load_policy(env).collector_state, "paused");
    // The target keeps its restrictive mode after the save, rather than getting the mode of a
    // newly made file.
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Runs `scenario` in a child process with a mount namespace of its own, where a tmpfs of
// `size` stands at `folder`: a small disk that fills up for real. Answers the child's exit
// code, or nothing when this machine allows no such mount.
std::optional<int> on_small_disk(const std::filesystem::path& folder, std::string_view size,
                                 const std::function<bool()>& scenario) {
    const pid_t child = ::fork();
    if (child == 0) {
        // A plain mount namespace works as root; otherwise an unprivileged user namespace is tried
        // together with one.
        const bool isolated =
            ::unshare(CLONE_NEWNS) == 0 || ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0;
        const std::string options = "size=" + std::string(size);
        // Making every mount private first keeps the tmpfs from propagating back to the host's
        // mount table.
        if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            // 77 is kept for "no small disk possible" and becomes nullopt in the parent; the
            // scenario itself exits with only 0 or 1.
            std::_Exit(77);
        }
        std::_Exit(scenario() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        // -1 covers a failed fork, a wait that failed, or a child killed by a signal, and fails
        // the caller's check for 0.
        return -1;
    }
    if (WEXITSTATUS(status) == 77) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

// Fills the file system of `path` to the last page.
void fill_disk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string page(4096, 'x');
    // Writes full 4096-byte pages until a write stores nothing or fails, which on a full disk
    // means every page is used.
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    ::close(fd);
}

TEST_F(PolicyFileTest, AFullDiskLeavesThePolicyWholeAndARefusedRenameWritesInPlace) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "appdata");
    // About 3 KiB on a disk of four pages; each change adds enough for a second page.
    auto add_exclusions = [](PolicyFile& p) {
        // Fourteen rules of about 100 bytes each in JSON add enough text that one more change
        // cannot fit after fill_disk.
        for (int i = 0; i < 14; ++i) {
            p.exclusions.push_back({"rule-" + std::to_string(p.exclusions.size()),
                                    std::string(60, 'l'), "Excluded", true});
        }
    };
    auto scenario = [&] {
        AppState state(std::chrono::steady_clock::now());
        if (!change_policy(state, env, add_exclusions)) {
            return false;
        }
        const std::string before = read_policy();
        fill_disk(dir / "appdata" / "filler");
        auto full = change_policy(state, env, add_exclusions);
        // The error must be the system's no-space text, with no save having happened.
        if (full || full.error() != "No space left on device (os error 28)") {
            std::fprintf(stderr, "full disk: %s\n", full ? "saved" : full.error().c_str());
            return false;
        }
        // The file must be unchanged, and its folder must still hold exactly two entries, so a
        // failed write leaves no temporary file behind.
        if (read_policy() != before ||
            std::distance(fs::directory_iterator(policy_path(env).parent_path()), {}) != 2) {
            std::fprintf(stderr, "the policy changed on a full disk:\n%s\n", read_policy().c_str());
            return false;
        }
        // With room again, a file mounted on its own refuses the rename: in place it goes.
        fs::remove(dir / "appdata" / "filler");
        const auto path = policy_path(env);
        // Bind-mounting the file onto itself makes replacing it by rename fail. If this machine
        // refuses the mount, that part is skipped and the scenario counts as passed.
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return true;
        }
        auto in_place = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 9; });
        // The in-place write must leave a file that loads back equal to what the change returned.
        return in_place && load_policy(env) == *in_place && in_place->retention_days == 9;
    };
    // Four 4 KiB pages of tmpfs hold the app folder.
    const auto outcome = on_small_disk(dir / "appdata", "16k", scenario);
    if (!outcome) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    }
    EXPECT_EQ(*outcome, 0);
}

TEST(GatePolicyArgument, DecodesObjectOrArrayWithReaderMessages) {
    struct Case {
        const char* json;
        const char* error;  // nullptr: decodes
    };
    // An object may carry extra members and an array must have exactly three booleans; errors use
    // the reader's own wording, such as the length and type messages shown.
    const Case cases[] = {
        {R"({"requireApprovalExternal":false,"shareActiveThreadOnly":true,"autoRedactSecrets":true,"x":1})",
         nullptr},
        {"[false, true, true]", nullptr},
        {R"({"requireApprovalExternal":true,"shareActiveThreadOnly":true})",
         "missing field `autoRedactSecrets`"},
        {"[true, true]", "invalid length 2, expected struct GatePolicy with 3 elements"},
        {"[true, true, true, true]", "invalid length 4, expected fewer elements in array"},
        {R"({"requireApprovalExternal":"yes"})",
         "invalid type: string \"yes\", expected a boolean"},
        {"7", "invalid type: integer `7`, expected struct GatePolicy"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_gate_policy(OrderedJson::parse(c.json));
        if (c.error == nullptr) {
            ASSERT_TRUE(decoded) << c.json << ": " << decoded.error();
            // Every decodable case sets requireApprovalExternal to false, so this checks that the
            // first value was really read in both forms.
            EXPECT_FALSE(decoded->requireApprovalExternal) << c.json;
        } else {
            ASSERT_FALSE(decoded) << c.json;
            EXPECT_EQ(decoded.error(), c.error) << c.json;
        }
    }
}

}  // namespace
}  // namespace torlu::policy
