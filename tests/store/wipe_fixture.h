/*
 * Seeds a database with one row of each kind of work-memory data plus sync, privacy and settings
 * values, and checks what a wipe must clear and what it must keep. WipeTest builds on
 * WorkMemoryFixture: a test calls fill, runs the wipe under test, then calls expect_wiped.
 * file_bytes reads a file whole, so a test can look at what is left on disk.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "store/work_memory_fixture.h"

namespace torlu::store {

using testing::EventRow;
using testing::ThreadRow;

// Binary mode keeps bytes untranslated; if the file cannot be opened nothing is copied and an
// empty string is returned.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class WipeTest : public testing::WorkMemoryFixture {
  protected:
    void fill() {
        insert(ThreadRow{.id = "t1", .title = "secret-thread-title"});
        insert(EventRow{.id = "e1", .title = "secret-window-title"});
        link("t1", "e1");
        // These UPDATEs rely on rows the schema already holds; an UPDATE matching no row changes
        // nothing and raises no error, so only expect_wiped's checks would show such a row
        // missing.
        execute(
            "UPDATE sync_state SET value = '1699999999' WHERE key = 'last_synced_ts_utc';"
            "INSERT INTO sync_state (key, value) VALUES ('collector_state', 'paused');"
            "UPDATE sync_state SET value = '1699999000' WHERE key = 'collector_heartbeat_utc';"
            "UPDATE privacy_audit_counts SET dropped_count = 5 WHERE reason = 'secret_file';"
            "UPDATE user_settings SET device_name = 'KEEP-ME', brief_threshold = 50.0;");
    }

    // Event, thread, edge and quarter-count data must be gone and the sync mark reset to "0",
    // while collector state, heartbeat, schema version, audit counts and user settings keep their
    // values.
    void expect_wiped() {
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM raw_events"), 0);
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM work_threads"), 0);
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM thread_edges"), 0);
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'last_synced_ts_utc'"), "0");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'collector_state'"),
                  "paused");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'collector_heartbeat_utc'"),
                  "1699999000");
        EXPECT_EQ(query_text("SELECT value FROM sync_state WHERE key = 'schema_version'"), "2");
        EXPECT_EQ(query_int("SELECT dropped_count FROM privacy_audit_counts "
                            "WHERE reason = 'secret_file'"),
                  5);
        // The audit table still has all eight rows after a wipe, so counts are kept, not deleted.
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM privacy_audit_counts"), 8);
        EXPECT_EQ(query_text("SELECT device_name FROM user_settings WHERE id = 1"), "KEEP-ME");
        EXPECT_EQ(query_int("SELECT COUNT(*) FROM event_quarter_counts"), 0);
    }
};

}  // namespace torlu::store
