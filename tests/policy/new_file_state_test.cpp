#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "policy/policy_file.h"
#include "policy/policy_file_fixture.h"

namespace torlu::policy {
namespace {

using namespace std::chrono_literals;

// How a file comes to hold no policy: removed, emptied, or left with blanks (after a byte-order
// mark, say). The text is what the file holds; none where it is removed.
struct NoPolicy {
    const char* name;
    std::optional<std::string> text;
};
const NoPolicy kNoPolicy[] = {
    {"removed", std::nullopt},
    {"emptied", ""},
    {"blanks alone", " \t\r\n"},
    {"a byte-order mark and a line feed", "\xEF\xBB\xBF\n"},
};

class NewFileStateTest : public PolicyFileTest {
  protected:
    void leave(const NoPolicy& how) {
        std::filesystem::remove(policy_path(env));
        if (how.text) {
            write_policy(*how.text);
        }
    }

    // The state kept beside the file, counting how often it is asked for.
    NewFileState kept(CollectorState held) {
        return [this, held]() -> std::expected<CollectorState, std::string> {
            ++asked;
            return held;
        };
    }

    AppState state{std::chrono::steady_clock::now()};
    int asked = 0;
};

// A change that does not choose the state makes the file anew with the state kept beside it, never
// with the default "live"; a file that holds a policy keeps its own, and the state kept elsewhere
// is not even asked for.
TEST_F(NewFileStateTest, AFileMadeAnewCarriesTheKeptStateAndAStoredOneKeepsItsOwn) {
    const auto retention = [](PolicyFile& p) { p.retention_days = 5; };
    for (const NoPolicy& how : kNoPolicy) {
        SCOPED_TRACE(how.name);
        leave(how);
        auto changed = change_policy(state, env, kept(CollectorState::paused), retention);
        ASSERT_TRUE(changed) << changed.error();
        PolicyFile expected = default_policy(env);
        expected.collector_state = CollectorState::paused;
        expected.retention_days = 5;
        EXPECT_EQ(load_policy(env), expected);

        leave(how);
        auto stepped = change_policy_with_step(state, env, kept(CollectorState::shield),
                                               [](PolicyFile&) -> StepResult { return nullptr; });
        ASSERT_TRUE(stepped) << stepped.error();
        EXPECT_EQ(load_policy(env).collector_state, CollectorState::shield);
    }

    asked = 0;
    write_policy(default_with("\"retention_days\": 30", "\"retention_days\": 9"));
    ASSERT_TRUE(change_policy(state, env, kept(CollectorState::shield), retention));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(read_policy(), default_with("\"retention_days\": 30", "\"retention_days\": 5"));
}

// Where the state cannot be known, the change is refused with that reason and nothing is written.
TEST_F(NewFileStateTest, AStateThatCannotBeReadRefusesTheChange) {
    const NewFileState unknown = []() -> std::expected<CollectorState, std::string> {
        return std::unexpected(std::string("the rows could not be read"));
    };
    for (const NoPolicy& how : kNoPolicy) {
        SCOPED_TRACE(how.name);
        leave(how);
        auto changed =
            change_policy(state, env, unknown, [](PolicyFile& p) { p.launch_at_login = false; });
        EXPECT_EQ(changed.error(), "the rows could not be read");
        EXPECT_EQ(read_policy(), how.text.value_or("<none>"));
        EXPECT_EQ(restore_missing_policy(state, env, 0ms, unknown).error(),
                  "the rows could not be read");
        EXPECT_EQ(read_policy(), how.text.value_or("<none>"));
    }
}

// The file is made anew, as the defaults and the kept state, only where it holds no policy and the
// state is not live (which the defaults say already). A policy of the user's, even one that does
// not parse, is left as it is.
TEST_F(NewFileStateTest, RestoreMakesOnlyAFileThatHoldsNoPolicy) {
    for (const NoPolicy& how : kNoPolicy) {
        SCOPED_TRACE(how.name);
        for (const CollectorState kept_state : {CollectorState::paused, CollectorState::shield}) {
            leave(how);
            EXPECT_TRUE(policy_missing(env));
            auto restored = restore_missing_policy(state, env, 0ms, kept(kept_state));
            ASSERT_TRUE(restored) << restored.error();
            EXPECT_EQ(*restored, kept_state);
            PolicyFile expected = default_policy(env);
            expected.collector_state = kept_state;
            EXPECT_EQ(load_stored_policy(env), expected);
            EXPECT_FALSE(policy_missing(env));
        }
        leave(how);
        EXPECT_EQ(restore_missing_policy(state, env, 0ms, kept(CollectorState::live)).value(),
                  std::nullopt);
        EXPECT_EQ(read_policy(), how.text.value_or("<none>"));
    }

    asked = 0;
    for (const std::string& users : {std::string("not json"), std::string(kDefaultPolicyText)}) {
        write_policy(users);
        EXPECT_FALSE(policy_missing(env));
        EXPECT_EQ(restore_missing_policy(state, env, 0ms, kept(CollectorState::paused)).value(),
                  std::nullopt);
        EXPECT_EQ(read_policy(), users);
    }
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace torlu::policy
