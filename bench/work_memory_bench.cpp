#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "privacy/health/collector_health.h"
#include "privacy/health/health_readings.h"
#include "privacy/views/privacy_views.h"
#include "records/json_form.h"
#include "records/record_json.h"
#include "records/work_memory_views.h"
#include "store/brief/brief_parts.h"
#include "store/brief/daily_brief.h"
#include "store/detail/thread_detail.h"
#include "store/event_counts.h"
#include "store/history/export_ledger.h"
#include "store/history/wipe_history.h"
#include "store/schema.h"
#include "store/timeline/list_timeline_snapshots.h"
#include "support/bench_context.h"

// The work-memory commands on the shared 1,000,000-event fixture, measured from the connection's
// open to the JSON text the page gets.
namespace torlu::bench {
namespace {

// Threads ranked by their number of edges: rank 0 has the most, the detail's heaviest case.
std::string thread_by_edge_rank(BenchContext& bench, std::int64_t rank) {
    auto connection = bench.database.open();
    if (!connection) {
        return {};
    }
    auto statement = connection->prepare(
        "SELECT thread_id FROM thread_edges GROUP BY thread_id ORDER BY COUNT(*) DESC, thread_id "
        "LIMIT 1 OFFSET ?1");
    if (!statement || !statement->bind(1, rank) || !statement->step().value_or(false)) {
        return {};
    }
    return statement->column_text(0).value_or("");
}

// Args: the fixture's millions of events; 0 for the thread with the most edges, 1 for a thread
// with a median number of edges.
void BM_GetThreadDetail(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    const auto threads = shared_database_options(static_cast<int>(state.range(0))).threads;
    const std::string thread_id = thread_by_edge_rank(
        *bench, state.range(1) == 0 ? 0 : static_cast<std::int64_t>(threads / 2));
    std::size_t items = 0;
    for (auto _ : state) {
        auto detail = store::get_thread_detail(bench->context, thread_id);
        if (!detail) {
            state.SkipWithError(detail.error().c_str());
            return;
        }
        const std::string text = to_compact_text(to_ordered_json(*detail));
        benchmark::DoNotOptimize(text.data());
        items = detail->windowsAndFiles.size() + detail->chromeTabs.size();
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_GetThreadDetail)
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond);

void BM_GetDailyBrief(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        const DailyBrief brief = store::get_daily_brief(bench->context, "2025-06-15");
        const std::string text = to_compact_text(to_ordered_json(brief));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetDailyBrief)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The brief's one query over the whole history, on its own.
void BM_DailyBriefHourCounts(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store::brief::events_per_local_hour(bench->context));
    }
}
BENCHMARK(BM_DailyBriefHourCounts)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_GetCollectorHealth(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto health = privacy::get_collector_health(bench->context);
        if (!health) {
            state.SkipWithError(health.error().c_str());
            return;
        }
        const std::string text = to_compact_text(to_ordered_json(*health));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetCollectorHealth)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

// The health's reads of the database alone (its total of events and thread counts).
void BM_HealthReadings(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(privacy::read_health_readings(bench->database, kBenchNow));
    }
}
BENCHMARK(BM_HealthReadings)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ListTimelineSnapshots(benchmark::State& state) {
    BenchContext* bench = sized_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto snapshots = store::list_timeline_snapshots(bench->context, "2025-06-15");
        if (!snapshots) {
            state.SkipWithError(snapshots.error().c_str());
            return;
        }
        const std::string text = to_compact_text(to_ordered_json(*snapshots));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ListTimelineSnapshots)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ExportEncryptedLedger(benchmark::State& state) {
    BenchContext* bench = shared_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        auto path = store::export_encrypted_ledger(bench->context);
        if (!path) {
            state.SkipWithError(path.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(path->data());
    }
}
BENCHMARK(BM_ExportEncryptedLedger)->Unit(benchmark::kMillisecond);

// Each run wipes a fresh copy of the fixture; making the copy is not timed.
void BM_WipeLocalHistory(benchmark::State& state) {
    BenchTempDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copy_of_shared_database(folder.path());
        if (!copy) {
            state.SkipWithError(copy.error().c_str());
            return;
        }
        BenchContext bench(*copy);
        state.ResumeTiming();
        auto wiped = store::wipe_local_history(bench.context);
        if (!wiped) {
            state.SkipWithError(wiped.error().c_str());
            return;
        }
    }
}
BENCHMARK(BM_WipeLocalHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

// A connection as the collector has its own: its pragmas, none of the application's set-up.
std::expected<store::Connection, std::string> open_plain(const std::filesystem::path& path) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    store::Connection connection(handle);
    if (code != SQLITE_OK) {
        return std::unexpected(connection.last_error());
    }
    sqlite3_busy_timeout(handle, store::kBusyTimeoutMs);
    if (auto pragmas = connection.execute_batch(store::kConnectionPragmas); !pragmas) {
        return std::unexpected(pragmas.error());
    }
    return connection;
}

// What an older version of the application left: its two read indexes, nothing since.
constexpr const char* kEarlierSchema =
    "DROP TABLE IF EXISTS event_quarter_counts;"
    "DROP TABLE IF EXISTS event_quarter_replaced;"
    "DROP TABLE IF EXISTS event_quarter_live;"
    "DROP INDEX IF EXISTS idx_work_threads_priority;"
    "DROP INDEX IF EXISTS idx_work_threads_open_counts;"
    "DROP INDEX IF EXISTS idx_work_threads_updated;"
    "DROP INDEX IF EXISTS idx_work_threads_snoozed_open;"
    "DROP INDEX IF EXISTS idx_work_threads_closed;"
    "DROP INDEX IF EXISTS idx_thread_edges_thread_events;"
    "CREATE INDEX IF NOT EXISTS idx_raw_events_ts ON raw_events(ts_utc);"
    "CREATE INDEX IF NOT EXISTS idx_thread_edges_thread ON thread_edges(thread_id);"
    "PRAGMA wal_checkpoint(TRUNCATE);";

// Takes a copy back to what that older version left.
store::DbResult<void> make_earlier(store::Connection& connection) {
    if (auto dropped = store::drop_counting_triggers(connection); !dropped) {
        return dropped;
    }
    return connection.execute_batch(kEarlierSchema);
}

enum class SchemaForm : std::int64_t {
    kCurrent = 0,          // as the application leaves it after its first open
    kEarlier = 1,          // as an older version left it: no counts, no read indexes since
    kWithoutCounting = 2,  // the current one without the counting triggers
};

// A private copy of the 1,000,000-event fixture in the given form, and the collector's own
// connection to it.
std::expected<store::Connection, std::string> collector_on_a_copy(const BenchTempDir& folder,
                                                                  SchemaForm form) {
    auto copy = copy_of_shared_database(folder.path());
    if (!copy) {
        return std::unexpected(copy.error());
    }
    {
        BenchContext application(*copy);
        if (auto opened = application.database.open(); !opened) {
            return std::unexpected(opened.error());
        }
    }
    auto connection = open_plain(*copy);
    // Vacuumed, so that its dropped indexes leave no free pages for the writes to reuse: a file
    // that older version made never had them.
    if (connection && form == SchemaForm::kEarlier) {
        auto earlier = make_earlier(*connection);
        if (earlier) {
            earlier = connection->execute_batch("VACUUM;");
        }
        if (!earlier) {
            return std::unexpected(earlier.error());
        }
    }
    if (connection && form == SchemaForm::kWithoutCounting) {
        if (auto dropped = store::drop_counting_triggers(*connection); !dropped) {
            return std::unexpected(dropped.error());
        }
    }
    return connection;
}

std::vector<std::string> first_column(store::Connection& connection, const char* sql) {
    std::vector<std::string> values;
    auto statement = connection.prepare(sql);
    while (statement && statement->step().value_or(false)) {
        values.push_back(statement->column_text(0).value_or(""));
    }
    return values;
}

enum CollectorWrite : std::int64_t {
    kEventAndEdge = 0,  // one captured event and its edge, each committed on its own
    kEventAlone = 1,
    kEdgeAlone = 2,
    kThreadUpdate = 3,   // a thread's priority and time changed, as the collector regroups
    kEventReplaced = 4,  // an existing event written again (INSERT OR REPLACE) with a new time
};

// What the application's schema costs the collector's writes, each committed on its own (the
// collector's connection, recursive triggers off as by default), on a copy of the 1,000,000-event
// fixture. Events are recorded at and after the fixture's "now", as they come in. The second
// argument picks the schema form, so both forms run side by side in one process.
void BM_CollectorWrite(benchmark::State& state) {
    const auto kind = static_cast<CollectorWrite>(state.range(0));
    BenchTempDir folder;
    auto connection = collector_on_a_copy(folder, static_cast<SchemaForm>(state.range(1)));
    if (!connection) {
        state.SkipWithError(connection.error().c_str());
        return;
    }
    auto event = connection->prepare(
        "INSERT OR REPLACE INTO raw_events (event_id, ts_utc, source_hook, app_name, "
        "window_title, entity_token, payload_json) VALUES (?1, ?2, 'window_focus', 'code', "
        "'report.md - VS Code', '', '{\"path\":\"C:\\\\work\\\\report.md\"}')");
    auto edge = connection->prepare(
        "INSERT INTO thread_edges (thread_id, from_event_id, to_event_id, signal_type, weight) "
        "VALUES ('thr_000001', ?1, ?1, 'focus', 1.0)");
    auto thread = connection->prepare(
        "UPDATE work_threads SET priority = ?1, updated_at = ?2 WHERE thread_id = ?3");
    const auto thread_ids = first_column(*connection, "SELECT thread_id FROM work_threads");
    const auto event_ids =
        first_column(*connection, "SELECT event_id FROM raw_events ORDER BY event_id LIMIT 20000");
    if (!event || !edge || !thread || thread_ids.empty() || event_ids.empty()) {
        state.SkipWithError("cannot prepare the writes");
        return;
    }
    std::int64_t next = 0;
    for (auto _ : state) {
        const std::string id = kind == kEventReplaced
                                   ? event_ids[static_cast<std::size_t>(next) % event_ids.size()]
                                   : "bench-write-" + std::to_string(next);
        bool written = true;
        if (kind == kEventAndEdge || kind == kEventAlone || kind == kEventReplaced) {
            written = event->bind(1, std::string_view(id)) && event->bind(2, kBenchNow + next) &&
                      event->run() && event->reset();
        }
        if (kind == kEventAndEdge || kind == kEdgeAlone) {
            written =
                written && edge->bind(1, std::string_view(id)) && edge->run() && edge->reset();
        }
        if (kind == kThreadUpdate) {
            const auto& thread_id = thread_ids[static_cast<std::size_t>(next) % thread_ids.size()];
            written = thread->bind(1, static_cast<double>(next % 97)) &&
                      thread->bind(2, kBenchNow + next) &&
                      thread->bind(3, std::string_view(thread_id)) && thread->run() &&
                      thread->reset();
        }
        if (!written) {
            state.SkipWithError("write failed");
            return;
        }
        ++next;
    }
}
BENCHMARK(BM_CollectorWrite)
    ->ArgsProduct({{kEventAndEdge, kEventAlone, kEdgeAlone, kThreadUpdate, kEventReplaced},
                   {static_cast<std::int64_t>(SchemaForm::kCurrent),
                    static_cast<std::int64_t>(SchemaForm::kEarlier),
                    static_cast<std::int64_t>(SchemaForm::kWithoutCounting)}})
    ->Unit(benchmark::kMicrosecond);

// The one-time cost of the first open of an existing database made by that version: what the
// schema set-up adds (counted events, indexes) is built then. Arg: millions of events.
void BM_SchemaUpgrade(benchmark::State& state) {
    BenchTempDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copy_of_shared_database(folder.path(), static_cast<int>(state.range(0)));
        if (!copy) {
            state.SkipWithError(copy.error().c_str());
            return;
        }
        if (auto connection = open_plain(*copy); !connection || !make_earlier(*connection)) {
            state.SkipWithError("cannot prepare the copy");
            return;
        }
        BenchContext application(*copy);
        state.ResumeTiming();
        if (auto opened = application.database.open(); !opened) {
            state.SkipWithError(opened.error().c_str());
            return;
        }
    }
}
BENCHMARK(BM_SchemaUpgrade)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace torlu::bench
