#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "store/history/wipe_history.h"
#include "store/wipe_fixture.h"

namespace torlu::store {
namespace {

// Counts the sleeps of every connection opened while it is installed: SQLite's busy timeout
// waits by sleeping through the default file layer.
class SleepCountingFiles {
  public:
    SleepCountingFiles() {
        base_ = sqlite3_vfs_find(nullptr);
        counting_ = *base_;
        counting_.zName = "torlu-test-sleep-counting";
        counting_.pNext = nullptr;
        counting_.xSleep = [](sqlite3_vfs*, int microseconds) {
            ++sleeps_;
            return base_->xSleep(base_, microseconds);
        };
        sleeps_ = 0;
        sqlite3_vfs_register(&counting_, 1);
    }
    SleepCountingFiles(const SleepCountingFiles&) = delete;
    SleepCountingFiles& operator=(const SleepCountingFiles&) = delete;
    ~SleepCountingFiles() {
        sqlite3_vfs_unregister(&counting_);
        sqlite3_vfs_register(base_, 1);
    }
    int sleeps() const { return sleeps_; }

  private:
    static inline sqlite3_vfs* base_ = nullptr;
    static inline int sleeps_ = 0;
    sqlite3_vfs counting_{};
};

// Another program (SQLite's own shell) holding a read transaction open on the database until
// it is let go.
class OtherProcessReading {
  public:
    OtherProcessReading(const std::filesystem::path& db, const std::filesystem::path& ready) {
        int commands[2];
        if (pipe(commands) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(commands[0], STDIN_FILENO);
            close(commands[0]);
            if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
            }
            close(commands[1]);
            execlp("sqlite3", "sqlite3", db.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(commands[0]);
        input_ = commands[1];
        const std::string script = "BEGIN;\nSELECT COUNT(*) FROM raw_events;\n.once " +
                                   ready.string() + "\nSELECT 'reading';\n";
        (void)!write(input_, script.data(), script.size());
    }
    OtherProcessReading(const OtherProcessReading&) = delete;
    OtherProcessReading& operator=(const OtherProcessReading&) = delete;
    ~OtherProcessReading() {
        if (input_ >= 0) {
            close(input_);  // end of input: the shell ends its transaction and exits
        }
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
};

bool wait_for_text(const std::filesystem::path& file, const std::string& text) {
    for (int attempt = 0; attempt < 3000; ++attempt) {
        if (file_bytes(file).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(WipeTest, AReaderInAnotherProcessDoesNotHoldTheWipeUp) {
    fill();
    const auto ready = ctx.dir / "reader-ready";
    OtherProcessReading reader(ctx.database.database_path(), ready);
    ASSERT_TRUE(wait_for_text(ready, "reading"));
    SleepCountingFiles files;
    ASSERT_TRUE(wipe_local_history(ctx.context));
    // The log could not be truncated under the reader; the wipe gave that up at once instead of
    // waiting for the reader through its busy timeout.
    EXPECT_EQ(files.sleeps(), 0);
    expect_wiped();
}

}  // namespace
}  // namespace torlu::store
