#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "frame/commands_fixture.h"
#include "platform/posix/xdg_opener.h"
#include "records/json.h"
#include "support/comes_true_within.h"

// Openers that keep running (an xdg-open that waits for the application it started) hold each
// restore for the opener's whole hand-over wait. The pages' reads must not queue behind them.
namespace torlu {
namespace {

using Clock = std::chrono::steady_clock;

// Puts a folder in front of PATH for the object's lifetime, so `xdg-open` is found there.
class PathInFront {
  public:
    explicit PathInFront(const std::filesystem::path& folder) {
        const char* path = std::getenv("PATH");
        previous_ = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
        const std::string changed = folder.string() + ":" + previous_.value_or("/usr/bin:/bin");
        ::setenv("PATH", changed.c_str(), 1);
    }
    PathInFront(const PathInFront&) = delete;
    PathInFront& operator=(const PathInFront&) = delete;
    ~PathInFront() {
        if (previous_) {
            ::setenv("PATH", previous_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }

  private:
    std::optional<std::string> previous_;
};

// A stand-in xdg-open that hands nothing over and keeps running well past the hand-over wait.
// Its output goes nowhere, so it holds none of the test runner's pipes open after the test. Each
// start adds a line to `started` in the folder.
void install_hanging_xdg_open(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto program = folder / "xdg-open";
    std::ofstream(program) << "#!/bin/sh\necho >> \"" << (folder / "started").string()
                           << "\"\nexec sleep 6 </dev/null >/dev/null 2>&1\n";
    ::chmod(program.c_str(), 0755);
}

// How many times the stand-in has started.
std::size_t starts(const std::filesystem::path& folder) {
    std::ifstream log(folder / "started");
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>(), '\n'));
}

struct Answered {
    std::string name;
    CommandAnswer answer;
    Clock::time_point at;
};

// Collects every answer with the time it arrived, in arrival order.
class AnswerLog {
  public:
    std::future<void> dispatch(CommandDispatcher& dispatcher, const std::string& name,
                               OrderedJson args) {
        auto done = std::make_shared<std::promise<void>>();
        auto finished = done->get_future();
        EXPECT_TRUE(dispatcher.dispatch(Invocation{
            .name = name,
            .args = std::move(args),
            .window_label = "main",
            .respond =
                [this, name, done](CommandAnswer answer) {
                    {
                        std::lock_guard hold(mutex_);
                        answers_.push_back({name, std::move(answer), Clock::now()});
                    }
                    done->set_value();
                },
        })) << name;
        return finished;
    }
    std::vector<Answered> answers() const {
        std::lock_guard hold(mutex_);
        return answers_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Answered> answers_;
};

// Adds the work thread `id`, titled "Plan", whose locations are `files`.
void add_plan(testing::FrameFixture& fixture, const char* id,
              const std::vector<std::string>& files) {
    auto connection = fixture.database.open();
    ASSERT_TRUE(connection) << connection.error();
    ASSERT_TRUE(connection->execute_batch(
        std::string("INSERT INTO work_threads (thread_id, title, location_uris, updated_at) "
                    "VALUES ('") +
        id + "', 'Plan', '" + to_compact_text(Json(files)) + "', 1700000000)"));
}

struct HangingRestore {
    const char* name;
    OrderedJson args;
    OrderedJson answer;  // what the restore answers, once the hand-over wait has passed
};

TEST(HangingOpener, ReadsAnswerInTheirUsualTimeWhileSixRestoresWait) {
    testing::FrameFixture fixture;
    install_hanging_xdg_open(fixture.dir / "bin");
    const PathInFront path(fixture.dir / "bin");
    const std::string file = (fixture.dir / "notes.txt").string();
    std::ofstream(file) << "x";
    for (const char* id : {"t1", "t2", "t3"}) {
        ASSERT_NO_FATAL_FAILURE(add_plan(fixture, id, {file}));
    }
    const std::string recovery =
        "[TORLU recovery] Plan\nRoot Goal: (none)\nDrift Notes: "
        "(none)\nLocations: " +
        file;
    const auto restored = [&](const char* thread) {
        return OrderedJson{{"threadId", thread},
                           {"restoredCount", 1},
                           {"clipboardCopied", true},
                           {"summary", recovery}};
    };
    // Six at once, as many as the pages' own workers: each waits the whole hand-over wait, and
    // a program still running then counts as opened, as it always did.
    const std::vector<HangingRestore> restores = {
        {"restore_workspace", {{"threadId", "t1"}}, restored("t1")},
        {"restore_workspace", {{"threadId", "t2"}}, restored("t2")},
        {"resume_thread", {{"threadId", "t3"}}, recovery},
        {"restore_snapshot",
         {{"uris", {"https://a.example/"}}},
         {{"threadId", ""},
          {"restoredCount", 1},
          {"clipboardCopied", true},
          {"summary", "[TORLU snapshot] Reopened 1 item(s): https://a.example/"}}},
        {"restore_snapshot",
         {{"uris", {" ", "https://[REDACTED_SECRET]/login"}}, {"threadId", "t1"}},
         restored("t1")},
        {"open_single_uri", {{"uri", file}}, nullptr},
    };
    const std::vector<std::pair<const char*, OrderedJson>> reads = {
        {"list_work_threads", OrderedJson::object()},
        {"get_thread_detail", {{"threadId", "t1"}}},
        {"get_settings", OrderedJson::object()},
        {"get_open_loops", {{"minPriority", 0}}},
    };

    platform::XdgOpener opener;
    Context context{fixture.env,   fixture.clock, fixture.database, fixture.state,
                    fixture.shell, opener,        fixture.clipboard};
    CommandDispatcher dispatcher(context);
    AnswerLog log;
    std::vector<std::future<void>> pending;
    for (const auto& restore : restores) {
        pending.push_back(log.dispatch(dispatcher, restore.name, restore.args));
    }
    // Every restore has its opener running before the reads are sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto reads_sent = Clock::now();
    for (const auto& [name, args] : reads) {
        pending.push_back(log.dispatch(dispatcher, name, args));
    }
    for (auto& answer : pending) {
        answer.wait();
    }

    const std::vector<Answered> answers = log.answers();
    ASSERT_EQ(answers.size(), restores.size() + reads.size());
    // The reads answer first, well before any opener's hand-over wait could have ended.
    for (std::size_t index = 0; index < reads.size(); ++index) {
        const Answered& read = answers[index];
        EXPECT_TRUE(std::ranges::any_of(reads, [&](const auto& r) { return read.name == r.first; }))
            << read.name << " answered before a read";
        EXPECT_TRUE(read.answer) << read.name << ": " << read.answer.error();
        EXPECT_LT(read.at - reads_sent, platform::XdgOpener::kHandoverWait / 3) << read.name;
    }
    for (const auto& restore : restores) {
        const auto found = std::ranges::find_if(answers, [&](const Answered& a) {
            return a.name == restore.name && a.answer && *a.answer == restore.answer;
        });
        EXPECT_NE(found, answers.end()) << restore.name << " " << restore.args.dump();
    }
}

// Quitting while restores wait on openers that keep running: the waits end, the dispatcher's end
// (which the quit waits for) follows at once, every restore is answered, and the locations not
// yet handed over are not opened after the quit.
TEST(HangingOpener, QuittingEndsTheRestoresWaitsAtOnce) {
    testing::FrameFixture fixture;
    install_hanging_xdg_open(fixture.dir / "bin");
    const PathInFront path(fixture.dir / "bin");
    // Twice as many locations as are opened at once: two rounds of hand-over waits.
    std::vector<std::string> files;
    for (int index = 0; index < 10; ++index) {
        files.push_back((fixture.dir / ("notes-" + std::to_string(index) + ".txt")).string());
        std::ofstream(files.back()) << "x";
    }
    ASSERT_NO_FATAL_FAILURE(add_plan(fixture, "t1", files));
    platform::XdgOpener opener(std::string(platform::XdgOpener::kProgram),
                               platform::XdgOpener::kHandoverWait, &fixture.state.shutting_down);
    Context context{fixture.env,   fixture.clock, fixture.database, fixture.state,
                    fixture.shell, opener,        fixture.clipboard};
    auto dispatcher = std::make_unique<CommandDispatcher>(context);
    AnswerLog log;
    std::vector<std::future<void>> pending;
    for (int restore = 0; restore < 3; ++restore) {
        pending.push_back(log.dispatch(*dispatcher, "restore_workspace", {{"threadId", "t1"}}));
    }
    pending.push_back(log.dispatch(*dispatcher, "open_single_uri", {{"uri", files[0]}}));
    // Every restore has its first round of openers running: five each, and the single one.
    const auto bin = fixture.dir / "bin";
    (void)testing::comes_true_within(std::chrono::seconds(5), [&] { return starts(bin) >= 16; });
    ASSERT_EQ(starts(bin), 16u);

    const auto quit_at = Clock::now();
    fixture.state.shutting_down = true;
    dispatcher.reset();
    // Well before one hand-over wait (3 s) could have ended, let alone two.
    EXPECT_LT(Clock::now() - quit_at, std::chrono::seconds(1));
    for (auto& answer : pending) {
        EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    }
    for (const Answered& answered : log.answers()) {
        SCOPED_TRACE(answered.name);
        ASSERT_TRUE(answered.answer) << answered.answer.error();
        if (answered.name == "restore_workspace") {
            // The first round, handed over; the second never started.
            EXPECT_EQ((*answered.answer)["restoredCount"], 5);
        }
    }
    EXPECT_EQ(starts(bin), 16u) << "nothing opened after the quit";
}

}  // namespace
}  // namespace torlu
