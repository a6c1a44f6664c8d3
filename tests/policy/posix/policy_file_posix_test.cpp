#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

#include "policy/policy_file_fixture.h"
#include "support/small_disk.h"

namespace torlu::policy {
namespace {

using PolicyFileDeathTest = PolicyFileTest;

TEST_F(PolicyFileDeathTest, AReadOnlyFileRefusesTheChangeAndKeepsItsText) {
    write_policy(kDefaultPolicyText);
    // Root writes anything, so the change runs as an ordinary user in a child process; the
    // folders are open to that user, so only the file's own permission can stop the save.
    namespace fs = std::filesystem;
    for (const fs::path& folder : {dir.path(), dir / "appdata", policy_path(env).parent_path()}) {
        fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(policy_path(env),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto attempt = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(2);
        }
        AppState state(std::chrono::steady_clock::now());
        auto changed = change_policy(
            state, env, [](PolicyFile& p) { p.collector_state = CollectorState::paused; });
        const bool refused = !changed && changed.error() == "the collector policy file " +
                                                                policy_path(env).string() +
                                                                " could not be written: Permission "
                                                                "denied (os error 13); it is left "
                                                                "as it is";
        std::_Exit(refused && read_policy() == kDefaultPolicyText ? 0 : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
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
             ASSERT_EQ(::mkfifo(policy_path(env).c_str(), 0600), 0);
         },
         "the collector policy file " + policy_path(env).string() +
             " is not a regular file; it is left as it is"},
        {"over 1 MiB",
         [&] { write_policy(shield + std::string((1 << 20) + 1 - shield.size(), ' ')); },
         "the collector policy file " + policy_path(env).string() +
             " is larger than 1 MiB; it is left as it is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "appdata");
        c.make();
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
    EXPECT_EQ(load_policy(env).collector_state.text(), "shield");
}

TEST_F(PolicyFileTest, ChangesFromTwoProcessesAreAllKept) {
    constexpr std::uint32_t kChangesEach = 200;
    auto add_one_each = [&] {
        AppState state(std::chrono::steady_clock::now());
        for (std::uint32_t i = 0; i < kChangesEach; ++i) {
            // A writer that polls for the lock can lose it to the other one many times in a row
            // on a loaded machine: the bound here is far beyond the time the test takes.
            if (!change_policy_within(state, env, std::chrono::seconds(60),
                                      [](PolicyFile& p) { ++p.retention_days; })) {
                return false;
            }
        }
        return true;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::_Exit(add_one_each() ? 0 : 1);
    }
    const bool ours = add_one_each();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(load_policy(env).retention_days, 30 + 2 * kChangesEach);
}

// A symbolic link at the path (a policy kept with the user's dotfiles) stays a link: the file it
// leads to gets the change and keeps its mode, and one that is not there yet is made, its owner's
// alone. A loop of links is refused by name and left as it is.
TEST_F(PolicyFileTest, ASaveGoesThroughALinkAndKeepsIt) {
    namespace fs = std::filesystem;
    const auto link = policy_path(env);
    const auto real = dir / "dotfiles" / "policy.json";
    const auto pause = [](PolicyFile& p) { p.collector_state = CollectorState::paused; };
    const fs::perms owner_rw = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* name;
        fs::path leads_to;   // what the link holds
        bool target_exists;  // with the default policy, readable by its owner alone
    };
    const Case cases[] = {
        {"to a file", real, true},
        {"to a file not made yet", real, false},
        {"relative, to a file not made yet", fs::path("..") / ".." / "dotfiles" / "policy.json",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "dotfiles");
        fs::remove_all(dir / "appdata");
        fs::create_directories(dir / "dotfiles");
        fs::create_directories(link.parent_path());
        if (c.target_exists) {
            std::ofstream(real) << kDefaultPolicyText;
            fs::permissions(real, owner_rw);
        }
        fs::create_symlink(c.leads_to, link);

        AppState state(std::chrono::steady_clock::now());
        auto changed = change_policy(state, env, pause);
        ASSERT_TRUE(changed) << changed.error();
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.leads_to);
        EXPECT_EQ(load_policy(env).collector_state.text(), "paused");
        EXPECT_EQ(fs::status(real).permissions(), owner_rw);
    }

    fs::remove(link);
    fs::create_symlink("loop", link.parent_path() / "loop-back");
    fs::create_symlink("loop-back", link.parent_path() / "loop");
    fs::create_symlink("loop", link);
    AppState state(std::chrono::steady_clock::now());
    auto changed = change_policy(state, env, pause);
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error(), "the collector policy file " + link.string() +
                                   " could not be read: Too many levels of symbolic links (os "
                                   "error 40); it is left as it is");
    EXPECT_EQ(fs::read_symlink(link), "loop");
}

TEST_F(PolicyFileTest, AFullDiskLeavesThePolicyWholeAndARefusedRenameWritesInPlace) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "appdata");
    // About 3 KiB on a disk of four pages; each change adds enough for a second page.
    auto add_exclusions = [](PolicyFile& p) {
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
        testing::fill_disk(dir / "appdata" / "filler");
        auto full = change_policy(state, env, add_exclusions);
        if (full || full.error() != "the collector policy file " + policy_path(env).string() +
                                        " could not be written: No space left on device (os "
                                        "error 28); it is left as it is") {
            std::fprintf(stderr, "full disk: %s\n", full ? "saved" : full.error().c_str());
            return false;
        }
        if (read_policy() != before ||
            std::distance(fs::directory_iterator(policy_path(env).parent_path()), {}) != 2) {
            std::fprintf(stderr, "the policy changed on a full disk:\n%s\n", read_policy().c_str());
            return false;
        }
        // With room again, a file mounted on its own refuses the rename: in place it goes.
        fs::remove(dir / "appdata" / "filler");
        const auto path = policy_path(env);
        if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return true;
        }
        auto in_place = change_policy(state, env, [](PolicyFile& p) { p.retention_days = 9; });
        return in_place && load_policy(env) == *in_place && in_place->retention_days == 9;
    };
    const auto outcome = testing::on_small_disk(dir / "appdata", "16k", scenario);
    if (!outcome) {
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    }
    EXPECT_EQ(*outcome, 0);
}

}  // namespace
}  // namespace torlu::policy
