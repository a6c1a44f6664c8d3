/*
 * Tests moving the saved credential files aside and settling them later. set_aside_saved_session
 * renames the session and pending files to names ending in ".set-aside". It returns a guard that
 * puts them back when destroyed, unless discard() is called. lock_cloud_credentials takes the
 * credential lock and first settles any set-aside files by the settings row: they go back while
 * the row names an account and are deleted otherwise, and a session file written since wins. A
 * settlement that fails gives an error instead of the lock and leaves the files.
 */
#include "cloud/set_aside_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "cloud/protected_files.h"
#include "platform/file_replace.h"
#include "support/test_context.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

struct SetAsideSessionTest : ::testing::Test {
    // The database folder must exist before the tests write credential files into it.
    SetAsideSessionTest() { fs::create_directories(folder); }

    // Entries starting with torlu.db are skipped, so the database and its companion files stay out
    // of the comparisons.
    std::set<std::string> names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (const std::string name = entry.path().filename().string();
                !name.starts_with("torlu.db")) {
                names.insert(name);
            }
        }
        return names;
    }
    void write(std::string_view name, std::string_view text) const {
        std::ofstream(folder / name) << text;
    }
    std::string text_of(std::string_view name) const {
        return platform::read_file(folder / name).value_or("<none>");
    }
    // true writes a signed-in row (pro_cloud, an email and a tenant); false writes the signed-out
    // row with empty fields.
    void set_row(bool names_account) {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->execute_batch(
            names_account ? "UPDATE user_settings SET sync_mode = 'pro_cloud', account_email = "
                            "'user@example.com', tenant_id = 'tenant-1'"
                          : "UPDATE user_settings SET sync_mode = 'local_only', account_email = "
                            "'', tenant_id = ''"));
    }

    testing::TestContext t;
    const Context& context = t.context;
    fs::path folder = t.database.database_folder();
};

TEST_F(SetAsideSessionTest, BothFilesGoAsideUnderTheirOwnNamesAndBackUnlessDiscarded) {
    // Setting aside with no files present succeeds.
    EXPECT_TRUE(set_aside_saved_session(context)) << "nothing there is fine";
    for (const char* name :
         {"auth-session.dpapi", "auth-pending.dpapi", "auth-session.lock", "opaque-abc.dpapi"}) {
        write(name, name);
    }
    const std::set<std::string> all = names();
    {
        // The guard lives only inside the braces; leaving them puts both files back.
        auto aside = set_aside_saved_session(context);
        ASSERT_TRUE(aside) << aside.error();
        EXPECT_EQ(names(), (std::set<std::string>{"auth-pending.dpapi.set-aside",
                                                  "auth-session.dpapi.set-aside",
                                                  "auth-session.lock", "opaque-abc.dpapi"}))
            << "never under a temporary name, which the start-up sweep would take";
    }
    EXPECT_EQ(names(), all) << "put back when not discarded";
    EXPECT_EQ(text_of("auth-session.dpapi"), "auth-session.dpapi");

    auto aside = set_aside_saved_session(context);
    ASSERT_TRUE(aside);
    // Discarding deletes the set-aside files for good.
    aside->discard();
    EXPECT_EQ(names(), (std::set<std::string>{"auth-session.lock", "opaque-abc.dpapi"}));

    // A folder in the pending file's place: the session already moved goes back.
    write("auth-session.dpapi", "x");
    // A folder in the pending file's place makes its move fail after the session file has already
    // moved.
    fs::create_directories(folder / "auth-pending.dpapi" / "x");
    EXPECT_EQ(set_aside_saved_session(context).error(),
              "Could not remove the saved TORLU cloud session");
    EXPECT_EQ(names(), (std::set<std::string>{"auth-pending.dpapi", "auth-session.dpapi",
                                              "auth-session.lock", "opaque-abc.dpapi"}));
    fs::remove_all(folder / "auth-pending.dpapi");

    // One already set aside that could not be settled is never overwritten.
    write("auth-session.dpapi.set-aside", "older");
    // A leftover set-aside copy blocks a new move, and neither file is touched.
    EXPECT_EQ(set_aside_saved_session(context).error(),
              "Could not remove the saved TORLU cloud session");
    EXPECT_EQ(text_of("auth-session.dpapi.set-aside"), "older");
    EXPECT_EQ(text_of("auth-session.dpapi"), "x");
}

// Whoever takes the credential lock settles what a logout cut short left aside, by the row: back
// while it names the account, deleted once it does not; a file written anew since wins.
TEST_F(SetAsideSessionTest, TakingTheLockSettlesBySettingsRow) {
    const struct {
        const char* name;
        bool row_names_account;
        bool session_written_since;
        std::set<std::string> after;
        const char* session_text;
    } cases[] = {
        {"signed in: both go back",
         true,
         false,
         {"auth-pending.dpapi", "auth-session.dpapi", "auth-session.lock"},
         "old session"},
        {"signed out: both deleted", false, false, {"auth-session.lock"}, "<none>"},
        {"signed in with a newer session: the old one deleted",
         true,
         true,
         {"auth-pending.dpapi", "auth-session.dpapi", "auth-session.lock"},
         "new session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_row(c.row_names_account);
        // Each case recreates both set-aside files; the lock settles them before returning.
        write("auth-session.dpapi.set-aside", "old session");
        write("auth-pending.dpapi.set-aside", "old pending");
        // With a newer session present, the set-aside session is deleted, while the pending file
        // still goes back.
        if (c.session_written_since) {
            write("auth-session.dpapi", "new session");
        }
        {
            // The settlement has already happened when the lock is granted, and the lock is held
            // until the brace.
            auto lock = lock_cloud_credentials(context);
            ASSERT_TRUE(lock) << lock.error();
            EXPECT_EQ(names(), c.after);
            EXPECT_EQ(text_of("auth-session.dpapi"), c.session_text);
        }
        // Removes the live files so the next case starts with only set-aside ones.
        fs::remove(folder / "auth-session.dpapi");
        fs::remove(folder / "auth-pending.dpapi");
    }
}

TEST_F(SetAsideSessionTest, ASettlementThatCannotBeDoneKeepsTheLockAndTheFiles) {
    // The row names an account, so the settlement would put the session back.
    set_row(true);
    write("auth-session.dpapi.set-aside", "old session");
    // A folder where the session goes back is no newer session, and is not replaced.
    fs::create_directories(folder / "auth-session.dpapi" / "inside");
    auto lock = lock_cloud_credentials(context);
    ASSERT_FALSE(lock);
    // The error is the read text, and the set-aside copy stays for a later try.
    EXPECT_EQ(lock.error(), "Could not read the saved TORLU cloud session");
    EXPECT_EQ(text_of("auth-session.dpapi.set-aside"), "old session");
    fs::remove_all(folder / "auth-session.dpapi");

    // Nor is anything settled while the row cannot be read.
    {
        auto connection = t.database.open();
        ASSERT_TRUE(connection);
        // With the table dropped, reading the row fails with the database's own text.
        ASSERT_TRUE(connection->execute_batch("DROP TABLE user_settings"));
    }
    lock = lock_cloud_credentials(context);
    ASSERT_FALSE(lock);
    EXPECT_TRUE(lock.error().starts_with("no such table")) << lock.error();
    EXPECT_EQ(text_of("auth-session.dpapi.set-aside"), "old session");
    // The variant that takes the database instead of the context settles the same way and fails
    // the same way.
    EXPECT_TRUE(try_lock_cloud_credentials(t.database).error().starts_with("no such table"));
}

}  // namespace
}  // namespace torlu::cloud
