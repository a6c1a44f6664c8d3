/*
 * Checks the cloud credential helpers. It covers where the credential files sit beside the
 * database, sealing and unsealing bytes, reading and writing protected files with their fixed
 * error texts, fresh random secrets, and the cross-process credential lock. Each test gets a fresh
 * TestContext. context is a reference into it, so changes made through t.env show up in the path
 * functions.
 */
#include "cloud/protected_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "platform/fake/fake_random_source.h"
#include "platform/file_replace.h"
#include "support/lock_holding_child.h"
#include "support/test_context.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// context refers into t, and folder is computed once, when the fixture is built.
struct ProtectedFilesTest : ::testing::Test {
    testing::TestContext t;
    const Context& context = t.context;
    fs::path folder = t.database.database_folder();
};

TEST_F(ProtectedFilesTest, CredentialFilesLieBesideTheDatabase) {
    EXPECT_EQ(session_file_path(context), folder / "auth-session.dpapi");
    EXPECT_EQ(pending_login_path(context), folder / "auth-pending.dpapi");
    EXPECT_EQ(credential_lock_path(context), folder / "auth-session.lock");

    // With a bare relative database name the parent path is empty, so the credential files become
    // bare file names.
    t.env.set("ORVANE_TORLU_DB", "torlu.db");
    EXPECT_EQ(session_file_path(context), fs::path("auth-session.dpapi"));
    EXPECT_EQ(pending_login_path(context), fs::path("auth-pending.dpapi"));
}

TEST_F(ProtectedFilesTest, SealedBytesOpenOnlyAsTheyWere) {
    auto sealed = dpapi_protect(context, R"({"token":"t"})");
    ASSERT_TRUE(sealed) << sealed.error();
    EXPECT_EQ(sealed->find("token"), std::string::npos) << "nothing in the clear";
    EXPECT_EQ(dpapi_unprotect(context, *sealed), R"({"token":"t"})");

    std::string changed = *sealed;
    // Flipping the lowest bit of the last byte must make unsealing fail with kUnsealFailed rather
    // than return altered text.
    changed.back() = static_cast<char>(changed.back() ^ 1);
    EXPECT_EQ(dpapi_unprotect(context, changed).error(), kUnsealFailed);
    EXPECT_EQ(dpapi_unprotect(context, "plain text").error(), kUnsealFailed);

#ifndef _WIN32
    // Sealed under another key. (The data-protection API's key is the user's own, the same in
    // every context of that user.)
    testing::TestContext other;
    // A second TestContext seals under its own key here, so the first context's bytes do not open
    // in it.
    EXPECT_EQ(dpapi_unprotect(other.context, *sealed).error(), kUnsealFailed);
#endif
}

TEST_F(ProtectedFilesTest, WritesAndReadsMapToTheirFixedTexts) {
#ifdef _WIN32
    GTEST_SKIP() << "mingw-w64's std::filesystem makes no symbolic links, which this test plants";
#endif
    fs::create_directories(folder);
    const fs::path target = session_file_path(context);
    ASSERT_TRUE(write_protected_file(target, "sealed-1"));
    EXPECT_EQ(read_protected_file(target).value(), std::optional<std::string>("sealed-1"));
    // A missing file, or a missing folder above it, reads as success with no value, not as an
    // error.
    EXPECT_EQ(read_protected_file(folder / "absent").value(), std::nullopt);
    EXPECT_EQ(read_protected_file(folder / "absent-folder" / "x").value(), std::nullopt);

    EXPECT_EQ(write_protected_file(folder / "no-such-folder" / "x", "s").error(),
              "Could not create a protected TORLU session file");
    // A folder with a child in the target's place makes the write fail at the replace step and the
    // read fail as unreadable.
    fs::create_directories(folder / "in-the-way" / "child");
    EXPECT_EQ(write_protected_file(folder / "in-the-way", "s").error(),
              "Could not replace the protected TORLU session");
    EXPECT_EQ(read_protected_file(folder / "in-the-way").error(), kSessionUnreadable);

    // Past 1 MiB a credential file is not read at all.
    std::ofstream(folder / "huge") << std::string(kMaxCredentialFileBytes + 1, 'x');
    EXPECT_EQ(read_protected_file(folder / "huge").error(), kSessionUnreadable);
    // Exactly kMaxCredentialFileBytes is still read in full, so only files past the limit are
    // refused.
    std::ofstream(folder / "exact") << std::string(kMaxCredentialFileBytes, 'x');
    EXPECT_EQ(read_protected_file(folder / "exact")->value_or("").size(), kMaxCredentialFileBytes);

    // A link planted in a shared folder does not redirect a read.
    fs::create_symlink(target, folder / "linked");
    // The link points at a valid session file, yet the read is refused.
    EXPECT_EQ(read_protected_file(folder / "linked").error(), kSessionUnreadable);
}

TEST_F(ProtectedFilesTest, RandomSecretsAreFreshOrFailWithTheirText) {
    auto first = random_secret(context);
    auto second = random_secret(context);
    ASSERT_TRUE(first && second);
    // Two calls on the same context must return different secrets.
    EXPECT_NE(*first, *second);

    platform::FakeRandomSource failing;
    failing.failing = true;
    // The same platform with a random source set to fail shows the fixed text that random_secret
    // returns for that failure.
    platform::CloudPlatform broken{t.http, t.sealer, failing};
    Context without_random = context;
    without_random.cloud = &broken;
    EXPECT_EQ(random_secret(without_random).error(), "Could not create a secure pairing challenge");
}

TEST_F(ProtectedFilesTest, TheLockCreatesItsFolderAndWaitsForAShortHolder) {
    {
        // The lock file exists while the lock is held, and leaving the scope releases the lock.
        auto lock = lock_cloud_credentials(context);
        ASSERT_TRUE(lock) << lock.error();
        EXPECT_TRUE(fs::exists(credential_lock_path(context)));
    }
    testing::LockHoldingChild child(credential_lock_path(context));
    auto locking =
        std::async(std::launch::async, [&] { return lock_cloud_credentials(context).has_value(); });
    // After 50 ms the call still waits instead of failing, and it succeeds once the child releases
    // the lock.
    EXPECT_EQ(locking.wait_for(milliseconds(50)), std::future_status::timeout)
        << "not taken while the child holds it";
    child.release();
    EXPECT_TRUE(locking.get()) << "taken once the child let go";
}

TEST_F(ProtectedFilesTest, TheLockGivesUpOnALongHolderAndIsNotReentrant) {
    {
        // The second call comes from the same thread while this lock is still in scope.
        auto held = lock_cloud_credentials(context);
        ASSERT_TRUE(held);
        // Same process, same thread: refused like any other holder.
        EXPECT_EQ(lock_cloud_credentials(context).error(), kCredentialsBusy);
    }
    testing::LockHoldingChild child(credential_lock_path(context));
    // A child that never lets go makes the call end with kCredentialsBusy instead of waiting
    // forever.
    EXPECT_EQ(lock_cloud_credentials(context).error(), kCredentialsBusy);
}

TEST_F(ProtectedFilesTest, TheLockFailsAtOnceForAFolderInItsPlaceOrAFileForItsFolder) {
    // A folder at the lock path makes the call fail with kCredentialsBusy at once.
    fs::create_directories(credential_lock_path(context) / "x");
    EXPECT_EQ(lock_cloud_credentials(context).error(), kCredentialsBusy);

    std::ofstream(t.dir / "plain-file") << "x";
    // The database path lies under a plain file, so its folder cannot be created and the error
    // carries the OS error instead of the busy text.
    t.env.set("ORVANE_TORLU_DB", (t.dir / "plain-file" / "db" / "torlu.db").string());
    auto refused = lock_cloud_credentials(context);
    ASSERT_FALSE(refused);
    const std::string error = refused.error();
    EXPECT_NE(error, kCredentialsBusy);
    EXPECT_NE(error.find("(os error"), std::string::npos) << error;
}

}  // namespace
}  // namespace torlu::cloud
