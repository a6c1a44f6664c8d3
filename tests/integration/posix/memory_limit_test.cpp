// The runner under `ulimit -v`, from the lowest limit at which it starts upward: however little
// memory is left, each command ends in an answer (its result or an error), never in an abort, a
// policy file that is no policy stays as it is, and a change or an export says what became of
// its file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "integration/posix/runner_under_memory_limit.h"
#include "platform/fake/fake_environment.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "store/database.h"
#include "support/folder_entries.h"
#include "support/large_json_text.h"
#include "support/memory_limited_child.h"
#include "support/policy_of_size.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

using testing::LimitedInvoke;

// Finer than a worker's stack, and than each stage of reading the largest policy asks for.
constexpr std::size_t kStepKiB = 4 * 1024;
// Past the lowest start: room for a worker's stack and for reading the largest policy and
// taking it apart, where the commands answered by aborting before.
constexpr std::size_t kSweptKiB = 40 * 1024;

struct Call {
    const char* name;
    const char* args;
};

// Every command reads the policy as the runner starts; these two go on to read or change it.
constexpr Call kCalls[] = {
    {"get_vault_policy", "{}"},
    {"set_capture_paused", R"({"minutes":10})"},
};

class RunnerUnderAMemoryLimit : public ::testing::Test {
  protected:
    LimitedInvoke invoke(std::size_t limit_kib, const Call& call) {
        return testing::invoke_under_memory_limit(dir.path(), limit_kib, call.name, call.args);
    }

    // The lowest limit at which the runner gets as far as answering.
    std::optional<std::size_t> lowest_start() {
        return testing::lowest_answering_limit(dir.path(), kCalls[0].name, kCalls[0].args);
    }

    std::filesystem::path policy_path() const {
        return dir / "appdata" / "OrvaneTorlu" / "collector-policy.json";
    }

    // The exports and their temporary files in the data folder: all but the policy's own files.
    std::vector<std::string> export_files() const {
        std::vector<std::string> found = testing::folder_entries(policy_path().parent_path());
        std::erase_if(found, [](const std::string& name) {
            return name.starts_with("collector-policy.json");
        });
        return found;
    }

    testing::TempDir dir;
};

TEST_F(RunnerUnderAMemoryLimit, EveryCommandIsAnsweredAtEveryLimitAndThePolicyKept) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const std::optional<std::size_t> lowest = lowest_start();
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";
    std::filesystem::create_directories(policy_path().parent_path());
    for (std::string_view shape : testing::kLargeJsonShapes) {
        const std::string text = testing::large_json_text(shape, (std::size_t{1} << 20) - 16);
        std::ofstream(policy_path(), std::ios::binary) << text;
        bool worker_refused = false;
        for (std::size_t limit = *lowest; limit <= *lowest + kSweptKiB; limit += kStepKiB) {
            for (const Call& call : kCalls) {
                const LimitedInvoke run = invoke(limit, call);
                const std::string where = std::string(shape) + ", " + call.name + " under " +
                                          std::to_string(limit) + " KiB";
                ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
                    << where << " ended with " << run.exit_code << ": " << run.err;
                EXPECT_FALSE(run.out.empty()) << where;
                worker_refused |= run.out.starts_with("\"TORLU could not start ");
            }
            ASSERT_TRUE(platform::read_file(policy_path()) == text)
                << shape << " was replaced under " << limit << " KiB";
        }
        EXPECT_TRUE(worker_refused) << "no limit left the runner without room for a worker";
    }
}

// Just below the lowest start, memory runs out in the libraries' own start-up code (which may end
// the process, as the README says) or in the runner's; where it is the runner's, even the text of
// its last answer could not be made, and the runner ended in an abort. However little is left,
// what runs out in the runner is answered.
TEST_F(RunnerUnderAMemoryLimit, MemoryRunningOutInTheRunnerNeverEndsItInAnAbort) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const std::optional<std::size_t> lowest = lowest_start();
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";
    // Finer than the room between the runner's start and its first answer's text.
    constexpr std::size_t kFineStepKiB = 20;
    int answered_short = 0;
    for (std::size_t limit = *lowest - kStepKiB; limit <= *lowest; limit += kFineStepKiB) {
        const LimitedInvoke run = invoke(limit, kCalls[0]);
        const std::string where = "under " + std::to_string(limit) + " KiB";
        EXPECT_EQ(run.err.find("std::bad_alloc"), std::string::npos)
            << where << ": ended with " << run.exit_code << ": " << run.err;
        if (!run.out.empty()) {
            EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 1) << where << ": " << run.out;
        }
        answered_short += run.out.find("not enough memory") != std::string::npos ? 1 : 0;
    }
    std::printf("answered short of memory under %d of the limits\n", answered_short);
}

// Open threads as the export takes them, each with as many locations as a busy day gives.
void add_open_threads(store::Database& database) {
    std::string locations = "[";
    for (int index = 0; index < 40; ++index) {
        locations += "\"https://docs.example/project/page-" + std::to_string(index) + "\",";
    }
    locations.back() = ']';
    auto connection = database.open();
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->execute_batch(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO work_threads (thread_id, title, priority, location_uris, updated_at) "
        "SELECT 'thread-' || i, 'A thread of the user''s, number ' || i, i, '" +
        locations + "', 1700000000 FROM n"));
}

// A change answered with the vault view was saved; an error says whether it was, or that the file
// was left as it is (a command that never started left it too).
bool says_what_became_of_the_policy(const LimitedInvoke& run, bool saved) {
    if (run.exit_code == 0) {
        return saved;
    }
    if (saved) {
        return run.out.find("was saved") != std::string::npos;
    }
    return run.out.find("left as it is") != std::string::npos ||
           run.out.starts_with("\"TORLU could not start ");
}

// Where the vault's read and Private Shield switch over a policy of the size users run (1,903
// rules) and the export of 200 threads ran out of memory, the runner ended in an abort: the
// teardown of what was half built asked for memory again. From the lowest start up to where
// each answers in full, each is answered; the switch says whether the policy file was saved or
// left as it is, and an export that was refused left no file behind.
TEST_F(RunnerUnderAMemoryLimit, ALargePolicyAndAnExportAreAnsweredAtEveryLimit) {
    if (testing::kAddressSanitizer) {
        GTEST_SKIP() << testing::kNoMemoryLimitUnderAddressSanitizer;
    }
    const std::optional<std::size_t> lowest = lowest_start();
    ASSERT_TRUE(lowest) << "the runner did not start under any limit up to 1 GiB";
    platform::FakeEnvironment env;
    env.set("LOCALAPPDATA", (dir / "appdata").string());
    env.set("ORVANE_TORLU_DB", (dir / "db" / "torlu.db").string());
    ASSERT_TRUE(policy::save_policy(env, testing::policy_of_rules(env, 1900)));
    const std::string rules = *platform::read_file(policy_path());
    {
        store::Database database(env);
        add_open_threads(database);
    }
    // Sixteen MiB apart from the lowest start until each call has answered in full, which took
    // some 110 MiB more; where the teardown aborted, it did so over 30 MiB and more.
    constexpr std::size_t kSweepStepKiB = 16 * 1024;
    constexpr std::size_t kSweepKiB = 256 * 1024;
    struct Sweep {
        Call call;
        bool answered = false;  // in full: the runner had all the memory it needed
    };
    Sweep sweeps[] = {{{"get_vault_policy", "{}"}},
                      {{"update_vault_policy", R"({"patch":{"privateShield":true}})"}},
                      {{"export_encrypted_ledger", "{}"}}};
    for (std::size_t limit = *lowest; limit <= *lowest + kSweepKiB; limit += kSweepStepKiB) {
        for (Sweep& sweep : sweeps) {
            if (sweep.answered) {
                continue;
            }
            const std::string_view name = sweep.call.name;
            const LimitedInvoke run = invoke(limit, sweep.call);
            const std::string where =
                std::string(name) + " under " + std::to_string(limit) + " KiB: " + run.out;
            ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
                << where << " ended with " << run.exit_code << ": " << run.err;
            ASSERT_FALSE(run.out.empty()) << where;
            sweep.answered = run.exit_code == 0;
            if (name == "get_vault_policy") {
                // Where reading the policy ran short, the view shows the default one.
                sweep.answered =
                    run.exit_code == 0 && run.out.find("rule-1899") != std::string::npos;
            }
            if (name == "update_vault_policy") {
                const bool saved = platform::read_file(policy_path()) != rules;
                EXPECT_TRUE(says_what_became_of_the_policy(run, saved)) << where;
                ASSERT_TRUE(platform::write_file_in_place(policy_path(), rules));
            }
            if (name == "export_encrypted_ledger") {
                EXPECT_EQ(export_files().size(), run.exit_code == 0 ? 1u : 0u) << where;
                for (const std::string& file : export_files()) {
                    std::filesystem::remove(policy_path().parent_path() / file);
                }
            }
        }
    }
    for (const Sweep& sweep : sweeps) {
        EXPECT_TRUE(sweep.answered) << sweep.call.name << " never answered in full";
    }
}

}  // namespace
}  // namespace torlu
