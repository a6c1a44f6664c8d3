#include <benchmark/benchmark.h>

#include <string>

#include "records/work_memory_views.h"
#include "store/brief/brief_parts.h"
#include "store/schema.h"
#include "store/work_memory_commands.h"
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

// Arg 0: the thread with the most edges; arg 1: a thread with a median number of edges.
void BM_GetThreadDetail(benchmark::State& state) {
    BenchContext* bench = shared_context(state);
    if (bench == nullptr) {
        return;
    }
    const std::string thread_id = thread_by_edge_rank(*bench, state.range(0) == 0 ? 0 : 2'500);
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
BENCHMARK(BM_GetThreadDetail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GetDailyBrief(benchmark::State& state) {
    BenchContext* bench = shared_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        const DailyBrief brief = store::get_daily_brief(bench->context, "2025-06-15");
        const std::string text = to_compact_text(to_ordered_json(brief));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_GetDailyBrief)->Unit(benchmark::kMillisecond);

// The brief's one query over the whole history, on its own.
void BM_DailyBriefHourCounts(benchmark::State& state) {
    BenchContext* bench = shared_context(state);
    if (bench == nullptr) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(store::brief::events_per_local_hour(bench->context));
    }
}
BENCHMARK(BM_DailyBriefHourCounts)->Unit(benchmark::kMillisecond);

void BM_ListTimelineSnapshots(benchmark::State& state) {
    BenchContext* bench = shared_context(state);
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
BENCHMARK(BM_ListTimelineSnapshots)->Unit(benchmark::kMillisecond);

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

// A connection that skips the application's schema set-up, so a copy can stay without indexes.
std::expected<store::Connection, std::string> open_plain(const std::filesystem::path& path) {
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    store::Connection connection(handle);
    if (code != SQLITE_OK) {
        return std::unexpected(connection.last_error());
    }
    sqlite3_busy_timeout(handle, 5000);
    if (auto pragmas = connection.execute_batch(store::kConnectionPragmas); !pragmas) {
        return std::unexpected(pragmas.error());
    }
    return connection;
}

constexpr const char* kDropIndexes =
    "DROP INDEX IF EXISTS idx_raw_events_ts; DROP INDEX IF EXISTS idx_thread_edges_thread;";
constexpr const char* kCreateIndexes =
    "CREATE INDEX IF NOT EXISTS idx_raw_events_ts ON raw_events(ts_utc);"
    "CREATE INDEX IF NOT EXISTS idx_thread_edges_thread ON thread_edges(thread_id);";

// What the read indexes cost the collector: one event and one edge, each committed on its own as
// a collector records them, into the 1,000,000-event fixture. Arg 0: without the two indexes;
// arg 1: with them.
void BM_CollectorInsert(benchmark::State& state) {
    BenchTempDir folder;
    auto copy = copy_of_shared_database(folder.path());
    if (!copy) {
        state.SkipWithError(copy.error().c_str());
        return;
    }
    auto connection = open_plain(*copy);
    if (!connection ||
        !connection->execute_batch(state.range(0) == 0 ? kDropIndexes : kCreateIndexes)) {
        state.SkipWithError("cannot prepare the copy");
        return;
    }
    auto event = connection->prepare(
        "INSERT INTO raw_events (event_id, ts_utc, source_hook, app_name, window_title, "
        "entity_token, payload_json) VALUES (?1, ?2, 'window_focus', 'code', 'report.md - VS "
        "Code', '', '{\"path\":\"C:\\\\work\\\\report.md\"}')");
    auto edge = connection->prepare(
        "INSERT INTO thread_edges (thread_id, from_event_id, to_event_id, signal_type, weight) "
        "VALUES ('thr_000001', ?1, ?1, 'focus', 1.0)");
    if (!event || !edge) {
        state.SkipWithError("cannot prepare the inserts");
        return;
    }
    std::int64_t next = 0;
    for (auto _ : state) {
        const std::string id = "bench-insert-" + std::to_string(next);
        (void)event->bind(1, std::string_view(id));
        (void)event->bind(2, kBenchNow + next);
        (void)edge->bind(1, std::string_view(id));
        if (!event->run() || !edge->run()) {
            state.SkipWithError("insert failed");
            return;
        }
        (void)event->reset();
        (void)edge->reset();
        ++next;
    }
}
BENCHMARK(BM_CollectorInsert)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The one-time cost of the first open of an existing 1,000,000-event database that lacks them.
void BM_CreateReadIndexes(benchmark::State& state) {
    BenchTempDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = copy_of_shared_database(folder.path());
        if (!copy) {
            state.SkipWithError(copy.error().c_str());
            return;
        }
        auto connection = open_plain(*copy);
        if (!connection || !connection->execute_batch(kDropIndexes)) {
            state.SkipWithError("cannot prepare the copy");
            return;
        }
        state.ResumeTiming();
        if (!connection->execute_batch(kCreateIndexes)) {
            state.SkipWithError("index creation failed");
            return;
        }
    }
}
BENCHMARK(BM_CreateReadIndexes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace torlu::bench
