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

// SQLite calls this while another connection holds a lock the statement needs; nonzero means try
// again. The time is the change's, across all its statements.
int wait_in_turn(void* context, int tries) {
    auto& waits = *static_cast<ChangeWaits*>(context);
    if (waits.quitting()) {
        return 0;
    }
    if (!waits.in_turn_here()) {
        // A connection used past the turn it was opened in: one busy timeout for the statement.
        if (paused_before(tries) >= kChangeDatabaseWait) {
            return 0;
        }
        std::this_thread::sleep_for(pause_before_try(tries));
        return 1;
    }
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

}  // namespace

void wait_for_locks(sqlite3* db, ChangeWaits* waits, milliseconds patience) {
    if (waits == nullptr || patience.count() == 0 || !waits->in_turn_here()) {
        sqlite3_busy_timeout(db, static_cast<int>(patience.count()));
        return;
    }
    sqlite3_busy_handler(db, &wait_in_turn, waits);
}

milliseconds lock_patience(const ChangeWaits* waits, milliseconds patience) {
    if (waits == nullptr || !waits->in_turn_here()) {
        return patience;
    }
    if (waits->quitting()) {
        return milliseconds(0);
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
