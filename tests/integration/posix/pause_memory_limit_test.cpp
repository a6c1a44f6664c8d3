// The pause under `ulimit -v`, across the limits where the runner starts but the database may not
// open for want of memory: it is never answered as done while only the policy file changed, and
// an answer that says nothing changed leaves the file as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "integration/posix/runner_under_memory_limit.h"
#include "platform/fake/fake_environment.h"
#include "policy/policy_file.h"
#include "store/database.h"
#include "support/collector_rows_text.h"
#include "support/memory_limited_child.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

constexpr const char* kPause = "set_capture_paused";
constexpr const char* kPauseArgs = R"({"minutes":-1})";
constexpr std::size_t kPauseStepKiB = 512;
constexpr std::size_t kPauseSweptKiB = 48 * 1024;

class PauseUnderAMemoryLimit : public ::testing::Test {
  protected:
    PauseUnderAMemoryLimit() {
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("ORVANE_TORLU_DB", (dir / "db" / "torlu.db").string());
    }

    // The runner's exit code and answer.
    std::pair<int, std::string> pause(std::size_t limit_kib) {
        const auto run =
            testing::invoke_under_memory_limit(dir.path(), limit_kib, kPause, kPauseArgs);
        return {run.exit_code, run.out};
    }

    void start_live() {
        ASSERT_TRUE(policy::save_policy(env, policy::default_policy(env)));
        auto connection = database.open();
        ASSERT_TRUE(connection) << connection.error();
        ASSERT_TRUE(
            connection->execute_batch("UPDATE user_settings SET capture_paused_until = 0; "
                                      "DELETE FROM sync_state WHERE key = 'collector_state'"));
    }

    // "<pause> <key>" as the rows hold them.
    std::string rows() { return testing::collector_rows_text(database); }

    testing::TempDir dir;
    platform::FakeEnvironment env;
    store::Database database{env};
};

TEST_F(PauseUnderAMemoryLimit, IsNeverAnsweredAsDoneWithTheRowsBehindTheFile) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    start_live();
    const std::optional<std::size_t> lowest =
        testing::lowest_answering_limit(dir.path(), kPause, kPauseArgs);
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";
    bool paused_in_full = false;
    for (std::size_t limit = *lowest; limit <= *lowest + kPauseSweptKiB; limit += kPauseStepKiB) {
        start_live();
        const auto [code, answer] = pause(limit);
        const std::string where = "under " + std::to_string(limit) + " KiB: " + answer;
        ASSERT_TRUE(code == 0 || code == 1) << where << " ended with " << code;
        const bool in_file = policy::load_policy(env).collector_state.text() == "paused";
        const std::string held = rows();
        if (code == 0) {
            EXPECT_TRUE(in_file) << where;
            EXPECT_EQ(held, "-1 paused") << where;
            paused_in_full = true;
        } else if (in_file && held != "-1 paused") {
            EXPECT_EQ(answer.find("left as it"), std::string::npos) << where;
        } else if (!in_file) {
            EXPECT_EQ(held, "0 <none>") << where;
        }
    }
    EXPECT_TRUE(paused_in_full) << "no limit left the pause room to finish";
}

}  // namespace
}  // namespace torlu
