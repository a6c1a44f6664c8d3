#include "store/busy_wait.h"

#include <algorithm>
#include <array>
#include <thread>

#include "store/schema.h"

namespace torlu::store {
namespace {

using std::chrono::milliseconds;

// Short pauses first, as SQLite's own busy timeout takes them, and never so long that quitting
// waits on one.
milliseconds pause_before_try(int tries) {
    constexpr std::array<milliseconds, 7> kPauses = {
        milliseconds(1),  milliseconds(2),  milliseconds(5), milliseconds(10),
        milliseconds(20), milliseconds(25), milliseconds(50)};
    return kPauses[std::min<std::size_t>(static_cast<std::size_t>(tries), kPauses.size() - 1)];
}

const milliseconds kChangeDatabaseWait{kBusyTimeoutMs};

// What the pauses before `tries` come to.
milliseconds paused_before(int tries) {
    milliseconds paused{0};
    for (int done = 0; done < tries; ++done) {
        paused += pause_before_try(done);
    }
    return paused;
}

// One statement's wait, up to `patience`, as SQLite's busy timeout waits.
int wait_for_statement(milliseconds patience, int tries) {
    const milliseconds left = patience - paused_before(tries);
    if (left.count() <= 0) {
        return 0;
    }
    std::this_thread::sleep_for(std::min(left, pause_before_try(tries)));
    return 1;
}

// The change in its turn waits what is left of its one wait for the database.
int wait_in_turn(ChangeWaits& waits, int tries) {
    const auto left = std::chrono::duration_cast<milliseconds>(
        waits.left_of(ChangeWaits::Hold::database, kChangeDatabaseWait));
    if (left.count() <= 0) {
        return 0;
    }
    const auto pause = std::min(left, pause_before_try(tries));
    const auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(pause);
    waits.note_database_wait(std::chrono::steady_clock::now() - before);
    return 1;
}

// SQLite calls this while another connection holds a lock the statement needs; nonzero means try
// again.
int wait_for_lock(void* context, int tries) {
    const auto& wait = *static_cast<const LockWait*>(context);
    if (wait.waits->quitting()) {
        return 0;
    }
    if (wait.waits->in_turn_here()) {
        return wait_in_turn(*wait.waits, tries);
    }
    return wait_for_statement(wait.patience, tries);
}

}  // namespace

void wait_for_locks(sqlite3* db, LockWait& wait) {
    if (wait.waits == nullptr || wait.patience.count() <= 0) {
        sqlite3_busy_timeout(db, static_cast<int>(wait.patience.count()));
        return;
    }
    sqlite3_busy_handler(db, &wait_for_lock, &wait);
}

void stop_waiting_for_locks(sqlite3* db) {
    sqlite3_busy_handler(db, nullptr, nullptr);
}

milliseconds lock_patience(const ChangeWaits* waits, milliseconds patience) {
    if (waits == nullptr) {
        return patience;
    }
    if (waits->quitting()) {
        return milliseconds(0);
    }
    if (!waits->in_turn_here()) {
        return patience;
    }
    return std::min(patience, std::chrono::duration_cast<milliseconds>(waits->left_of(
                                  ChangeWaits::Hold::database, kChangeDatabaseWait)));
}

std::string last_error_text(sqlite3* db, const ChangeWaits* waits) {
    if (waits != nullptr && waits->quitting() && waits->in_turn_here() &&
        (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY) {
        return std::string(kNotMadeAtQuit);
    }
    return sqlite3_errmsg(db);
}

}  // namespace torlu::store
