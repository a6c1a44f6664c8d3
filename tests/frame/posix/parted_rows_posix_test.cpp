#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "frame/commands/command_glue.h"
#include "frame/status/database_status.h"
#include "policy/policy_file.h"
#include "privacy/collector_rows.h"
#include "privacy/collector_state.h"
#include "records/json.h"
#include "store/database_step.h"
#include "support/collector_rows_text.h"
#include "support/posix/unprivileged_user.h"
#include "support/settings_fixture.h"
#include "support/small_disk.h"
#include "support/write_lock_holding_child.h"

namespace torlu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A pause asked while the database cannot take it, then the database back and an unrelated
// settings save: the collector's state in the policy file, which the collector obeys, is never
// undone, the rows come to say the same, and no answer claims more than was done.
class PartedRowsTest : public testing::SettingsFixture {
  protected:
    PartedRowsTest() {
        EXPECT_TRUE(fixture.database.open());
        AppState state(fixture.clock.now_monotonic());
        EXPECT_TRUE(policy::change_policy(state, fixture.env, [](policy::PolicyFile&) {}));
    }

    std::string file_state() { return policy::load_policy(fixture.env).collector_state.text(); }

    std::string rows() { return testing::collector_rows_text(fixture.database); }

    // Whether the pause reached the file alone; either way the answer must say what happened.
    bool pause_while_unavailable() {
        const std::string database = fixture.database.database_path().string();
        auto paused = privacy::set_capture_paused(impatient_context, -1, nullptr);
        EXPECT_FALSE(paused) << "answered as done";
        const bool in_file = file_state() == "paused";
        const std::string answer = paused ? "" : paused.error();
        if (in_file) {
            EXPECT_TRUE(answer.starts_with("Capture is paused in the collector policy file " +
                                           policy::policy_path(fixture.env).string() +
                                           ", which the collector follows, but the database " +
                                           database + " could not be opened ("))
                << answer;
        } else {
            EXPECT_TRUE(answer.starts_with("the database " + database + " refused the change: "))
                << answer;
            EXPECT_TRUE(answer.ends_with("; everything is left as it was")) << answer;
        }
        return in_file;
    }

    // The pause while another process holds the database in exclusive locking mode, let go
    // afterwards.
    bool pause_while_held_exclusively() {
        testing::WriteLockHoldingChild holder(TORLU_WRITE_LOCK_PROBE,
                                              fixture.database.database_path(), 60s,
                                              testing::DatabaseHold::exclusive);
        const bool in_file = pause_while_unavailable();
        holder.let_go();
        return in_file;
    }

    // A settings save once the database is back keeps the file's state and mends the rows.
    void save_keeps_the_state(bool paused_in_file) {
        auto settings = saved_copy();
        settings.deviceName = "renamed";
        settings.briefThreshold = 70;
        auto saved = commands::glue::save_settings(fixture.context, settings);
        ASSERT_TRUE(saved) << saved.error();
        EXPECT_EQ(saved->deviceName, "renamed");
        EXPECT_EQ(file_state(), paused_in_file ? "paused" : "live");
        EXPECT_EQ(rows(), paused_in_file ? "-1 paused" : "0 <none>");
    }

    // Gives up on another process's lock at once.
    store::Database impatient{fixture.env, 100ms};
    Context impatient_context{fixture.env,   fixture.clock,  impatient,        fixture.state,
                              fixture.shell, fixture.opener, fixture.clipboard};
};

TEST_F(PartedRowsTest, ADatabaseHeldExclusivelyByAnotherProcess) {
    const bool in_file = pause_while_held_exclusively();
    // The file changed, which the collector obeys: it is the case the rows must catch up with.
    EXPECT_TRUE(in_file);
    EXPECT_EQ(rows(), "0 <none>");
    save_keeps_the_state(in_file);
}

// Without a save, the check the pages make with every refresh brings the rows in line once the
// database opens, and tells the tray and the pages.
TEST_F(PartedRowsTest, TheCheckThatFindsTheDatabaseOpenMendsTheRows) {
    ASSERT_TRUE(pause_while_held_exclusively());
    fixture.shell.events.clear();
    EXPECT_TRUE(check_database(fixture.context).value().available);
    EXPECT_EQ(rows(), "-1 paused");
    ASSERT_FALSE(fixture.shell.events.empty());
    EXPECT_EQ(fixture.shell.events.front().first, "torlu://collector-state");
    EXPECT_EQ(fixture.shell.events.front().second, Json("paused"));

    // Looked at once, the rows are not looked at again until a change leaves them unsure.
    fixture.shell.events.clear();
    EXPECT_TRUE(check_database(fixture.context).value().available);
    EXPECT_TRUE(fixture.shell.events.empty());
}

TEST_F(PartedRowsTest, ADatabaseFolderTheUserCannotWrite) {
    const fs::path folder = fixture.database.database_path().parent_path();
    ASSERT_TRUE(fixture.database.open());
    const int code = testing::as_unprivileged_user(fixture.dir.path(), [&] {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::owner_read);
        }
        const bool in_file = pause_while_unavailable();
        fs::permissions(folder, fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
        }
        save_keeps_the_state(in_file);
        return !::testing::Test::HasFailure();
    });
    EXPECT_EQ(code, 0);
}

TEST_F(PartedRowsTest, AFullDiskUnderTheDatabase) {
    const fs::path folder = fixture.dir / "small";
    fs::create_directories(folder);
    fixture.env.set("ORVANE_TORLU_DB", (folder / "torlu.db").string());
    const auto outcome = testing::on_small_disk(folder, "1m", [&] {
        if (!fixture.database.open() || !impatient.open()) {
            return false;
        }
        testing::fill_disk(folder / "filler");
        const bool in_file = pause_while_unavailable();
        fs::remove(folder / "filler");
        save_keeps_the_state(in_file);
        return !::testing::Test::HasFailure();
    });
    if (!outcome) {
        GTEST_SKIP() << "this machine allows no mount of a small disk";
    }
    EXPECT_EQ(*outcome, 0);
}

// The rows of a change, whose process is killed once the file is renamed into place and before
// they commit.
class KilledBeforeCommit final : public policy::PolicyStep {
  public:
    explicit KilledBeforeCommit(std::unique_ptr<store::DatabaseStep> rows)
        : rows_(std::move(rows)) {}
    std::expected<void, std::string> commit() override { std::_Exit(0); }
    std::string store_name() const override { return rows_->store_name(); }
    std::string refusal(std::string_view reason) const override { return rows_->refusal(reason); }

  private:
    std::unique_ptr<store::DatabaseStep> rows_;
};

TEST_F(PartedRowsTest, AKillBetweenTheFileAndTheRowsIsMendedByTheNextStart) {
    const auto killed_while_pausing = [&] {
        (void)policy::change_policy_with_step(
            fixture.state, fixture.env, [&](policy::PolicyFile& file) -> policy::StepResult {
                file.collector_state = CollectorState::shield;
                auto step = store::DatabaseStep::begin(*fixture.database.open(),
                                                       fixture.database.database_path());
                (void)privacy::write_collector_rows((*step)->connection(), CollectorState::shield,
                                                    0, fixture.clock.now_unix());
                return std::make_unique<KilledBeforeCommit>(std::move(*step));
            });
        std::_Exit(1);
    };
    execute("UPDATE user_settings SET capture_paused_until = -1");
    execute("INSERT INTO sync_state (key, value) VALUES ('collector_state', 'paused')");
    EXPECT_EXIT(killed_while_pausing(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_state(), "shield");
    EXPECT_EQ(rows(), "-1 paused");

    // The next start, a process of its own with a database of its own.
    store::Database restarted(fixture.env);
    AppState restarted_state(fixture.clock.now_monotonic());
    auto aligned =
        privacy::align_collector_rows(restarted_state, fixture.env, fixture.clock, restarted);
    ASSERT_TRUE(aligned) << aligned.error();
    EXPECT_EQ(*aligned, CollectorState::shield);
    EXPECT_EQ(rows(), "0 shield");
    EXPECT_EQ(file_state(), "shield");

    // Once in line, a start changes nothing.
    aligned = privacy::align_collector_rows(restarted_state, fixture.env, fixture.clock, restarted);
    ASSERT_TRUE(aligned);
    EXPECT_EQ(*aligned, std::nullopt);
}

}  // namespace
}  // namespace torlu
