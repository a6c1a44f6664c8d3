#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "frame/refused_change_fixture.h"
#include "policy/policy_file.h"
#include "support/small_disk.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;

// The database and the first policy, made before the test forks: no command has run yet, so no
// worker thread is lost to the fork and the child's commands start their own.
void make_database_and_policy(testing::RefusedChangeFixture& t) {
    ASSERT_TRUE(t.fixture.database.open());
    AppState state(std::chrono::steady_clock::now());
    ASSERT_TRUE(policy::change_policy(state, t.fixture.env, [](policy::PolicyFile&) {}));
}

TEST(RefusedChangePosix, AFullDiskLeavesTheRowsAndTheFileAsTheyWere) {
    testing::RefusedChangeFixture t;
    const fs::path disk = t.fixture.dir / "appdata";
    fs::create_directories(disk);
    ASSERT_TRUE(t.fixture.database.open());
    const auto outcome = testing::on_small_disk(disk, "64k", [&] {
        AppState state(std::chrono::steady_clock::now());
        if (!policy::change_policy(state, t.fixture.env, [](policy::PolicyFile&) {})) {
            return false;
        }
        testing::fill_disk(disk / "filler");
        t.expect_every_writer_refused("No space left on device");
        return !::testing::Test::HasFailure();
    });
    if (!outcome) {
        GTEST_SKIP() << "this machine allows no mount of a small disk";
    }
    EXPECT_EQ(*outcome, 0);
}

TEST(RefusedChangePosix, AFileTheUserCannotWriteLeavesTheRowsAndTheFileAsTheyWere) {
    testing::RefusedChangeFixture t;
    make_database_and_policy(t);
    // Root writes anything, so the writers run as an ordinary user in a child process, to whom
    // the folders and the database are open: only the policy file's own mode stops the save.
    for (const auto& entry : fs::recursive_directory_iterator(t.fixture.dir.path())) {
        fs::permissions(entry.path(), entry.is_directory()
                                          ? fs::perms::all
                                          : fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read | fs::perms::group_write |
                                                fs::perms::others_read | fs::perms::others_write);
    }
    fs::permissions(t.fixture.dir.path(), fs::perms::all);
    fs::permissions(policy::policy_path(t.fixture.env),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto refused_as_a_user = [&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(2);
        }
        t.expect_every_writer_refused("could not be written: Permission denied");
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    EXPECT_EXIT(refused_as_a_user(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace torlu
