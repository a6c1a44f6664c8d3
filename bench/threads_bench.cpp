/*
 * Runs the thread-list store commands over and over, each time turning the answer into the compact
 * JSON text the page receives. Most benchmarks use the shared 1 or 5 million event fixtures
 * through sized_context. The scaling series instead uses small fixtures seeded here that differ
 * only in their number of threads. measure_list is the common loop: it calls a fetch callable once
 * per iteration, stops at the first error, and reports the size of the last answer. Two diagnostic
 * benchmarks run the open-thread SQL directly, with and without the self-exclusion condition, and
 * every registration goes through one macro that runs five repetitions and reports only the
 * aggregates.
 */
#include <benchmark/benchmark.h>

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "records/json_form.h"
#include "records/work_thread.h"
#include "seed-db/seeder.h"
#include "store/threads/open_threads.h"
#include "store/threads/thread_commands.h"
#include "support/bench_context.h"

// The thread list commands measured from the connection's open to the JSON text the page gets.
namespace torlu::bench {
namespace {

// A search that hits no thread makes every one of the bucket's 80 rows go through every field.
constexpr const char* kMissingSearch = "no-such-words-anywhere";

std::string answer_text(const std::vector<WorkThread>& threads) {
    return to_compact_text(to_ordered_json(threads));
}

// Small fixtures that differ only in their number of threads, for the scaling series.
BenchContext* scaling_context(benchmark::State& state, std::size_t threads) {
    // Function statics, so each thread count is seeded once per process and reused by every later
    // benchmark and repetition. The folder is constructed before the map, so it is destroyed after
    // it, and the contexts close before their files are removed.
    static BenchTempDir folder;
    static std::map<std::size_t, std::unique_ptr<BenchContext>> contexts;
    auto& context = contexts[threads];
    if (!context) {
        const auto path = folder / ("threads-" + std::to_string(threads) + ".db");
        // Seed, events, edges and clipboard stay fixed across the series so only the thread count
        // varies. For example, 1,250 threads share the 20,000 events at 16 per thread, while
        // 20,000 threads get one each.
        const seeder::SeedOptions options{.seed = 7,
                                          .events = 20'000,
                                          .threads = threads,
                                          .edges = 4'000,
                                          .clipboard = 1'000,
                                          .now = kBenchNow};
        if (auto seeded = seeder::seed_database(path, options); !seeded) {
            state.SkipWithError(seeded.error().c_str());
            return nullptr;
        }
        context = std::make_unique<BenchContext>(path);
    }
    return context.get();
}

void report_size(benchmark::State& state, std::size_t threads, std::size_t bytes) {
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Runs one thread-list command over and over and reports the size of its last answer. `fetch`
// answers the list, or the error that skips the benchmark.
template <typename Fetch>
void measure_list(benchmark::State& state, BenchContext* bench, Fetch fetch) {
    // Null means the fixture could not be built, and the context function has already skipped the
    // benchmark with its reason.
    if (bench == nullptr) {
        return;
    }
    std::size_t threads = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The callable gets the context's Context member, so the same loop serves both list
        // commands and the open-loops call.
        std::expected<std::vector<WorkThread>, std::string> list = fetch(bench->context);
        if (!list) {
            state.SkipWithError(list.error().c_str());
            // Returns rather than breaks, so a skipped run reports no size counters.
            return;
        }
        const std::string text = answer_text(*list);
        // Passing the text's data keeps the serialization from being optimized away, so it stays
        // part of the timed work.
        benchmark::DoNotOptimize(text.data());
        // Overwritten on every iteration, so the counters describe the last answer only.
        threads = list->size();
        bytes = text.size();
    }
    report_size(state, threads, bytes);
}

void run_list(benchmark::State& state, BenchContext* bench, std::optional<std::string> filter) {
    // The lambda captures filter by reference; this is valid because measure_list calls it only
    // before run_list returns.
    measure_list(state, bench,
                 [&](Context& context) { return store::list_work_threads(context, filter); });
}

void run_bucket(benchmark::State& state, BenchContext* bench, const std::string& bucket,
                std::optional<std::string> search) {
    measure_list(state, bench, [&](Context& context) {
        return store::get_threads_by_bucket(context, bucket, search);
    });
}

void BM_ListWorkThreads_All(benchmark::State& state) {
    run_list(state, sized_context(state), std::nullopt);
}
void BM_ListWorkThreads_Recent(benchmark::State& state) {
    run_list(state, sized_context(state), "recent");
}
void BM_ListWorkThreads_HighStakes(benchmark::State& state) {
    run_list(state, sized_context(state), "high_stakes");
}

void BM_ThreadsByBucket_Focus(benchmark::State& state) {
    run_bucket(state, sized_context(state), "focus", std::nullopt);
}
void BM_ThreadsByBucket_Weekly(benchmark::State& state) {
    run_bucket(state, sized_context(state), "weekly", std::nullopt);
}
void BM_ThreadsByBucket_History(benchmark::State& state) {
    run_bucket(state, sized_context(state), "history", std::nullopt);
}
void BM_ThreadsByBucket_FocusSearch(benchmark::State& state) {
    // The C string converts to std::optional<std::string>, which turns the search on.
    run_bucket(state, sized_context(state), "focus", kMissingSearch);
}
void BM_ThreadsByBucket_WeeklySearch(benchmark::State& state) {
    run_bucket(state, sized_context(state), "weekly", kMissingSearch);
}
void BM_ThreadsByBucket_HistorySearch(benchmark::State& state) {
    run_bucket(state, sized_context(state), "history", kMissingSearch);
}

void BM_OpenLoops(benchmark::State& state) {
    measure_list(state, sized_context(state),
                 [](Context& context) { return store::get_open_loops(context, 0.0); });
}

void BM_ListWorkThreads_AllByThreadCount(benchmark::State& state) {
    // Here the argument is a thread count, not millions, so it goes to scaling_context instead of
    // sized_context.
    run_list(state, scaling_context(state, static_cast<std::size_t>(state.range(0))), std::nullopt);
}
void BM_ThreadsByBucket_HistorySearchByThreadCount(benchmark::State& state) {
    run_bucket(state, scaling_context(state, static_cast<std::size_t>(state.range(0))), "history",
               kMissingSearch);
}

// Diagnostics: the open-thread statement alone, stepped to its end on a fresh connection, with
// and without the three self-exclusion conditions, to show what they cost.
void run_raw_statement(benchmark::State& state, bool self_exclusion) {
    // Always the 1-million fixture, because the diagnostics are registered without an argument.
    BenchContext* bench = shared_context(state);
    if (bench == nullptr) {
        return;
    }
    // ?1 is the minimum priority, ?2 the snooze cut-off time and ?3 the row limit. The
    // self-exclusion condition is spliced in before the ORDER BY only when requested, so both
    // variants otherwise run the same statement.
    const std::string sql = "SELECT " + std::string(store::kWorkThreadColumns) +
                            " FROM work_threads WHERE status = 'open' AND priority >= ?1 AND "
                            "snoozed_until <= ?2 " +
                            (self_exclusion ? "AND " + std::string(store::kOwnThreadTitles) : "") +
                            " ORDER BY priority DESC, updated_at DESC LIMIT ?3";
    for (auto _ : state) {
        // Opened inside the loop, so each timed iteration includes opening a connection, as a
        // command does.
        auto connection = bench->database.open();
        auto statement = connection->prepare(sql);
        if (!statement) {
            state.SkipWithError(statement.error().c_str());
            return;
        }
        (void)statement->bind(1, 0.0);
        (void)statement->bind(2, kBenchNow);
        (void)statement->bind(3, std::int64_t{40});
        std::size_t rows = 0;
        // A step error reads as false and ends the count, just like running out of rows.
        while (statement->step().value_or(false)) {
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

void BM_Diag_OpenThreadsStatement(benchmark::State& state) {
    run_raw_statement(state, true);
}
void BM_Diag_OpenThreadsStatementWithoutSelfExclusion(benchmark::State& state) {
    run_raw_statement(state, false);
}
// Five repetitions with aggregates only, so the reported times are the mean, median and spread
// rather than single runs.
#define TORLU_THREADS_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)

TORLU_THREADS_BENCH(BM_ListWorkThreads_All)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ListWorkThreads_Recent)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ListWorkThreads_HighStakes)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_Focus)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_Weekly)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_History)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_FocusSearch)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_WeeklySearch)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_HistorySearch)->Arg(1)->Arg(5);
TORLU_THREADS_BENCH(BM_OpenLoops)->Arg(1)->Arg(5);
// The thread counts double from 1,250 to 20,000; 5,000 matches the thread count of the 1-million
// shared fixture.
TORLU_THREADS_BENCH(BM_ListWorkThreads_AllByThreadCount)
    ->Arg(1'250)
    ->Arg(2'500)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000);
TORLU_THREADS_BENCH(BM_ThreadsByBucket_HistorySearchByThreadCount)
    ->Arg(1'250)
    ->Arg(2'500)
    ->Arg(5'000)
    ->Arg(10'000)
    ->Arg(20'000);

TORLU_THREADS_BENCH(BM_Diag_OpenThreadsStatement);
TORLU_THREADS_BENCH(BM_Diag_OpenThreadsStatementWithoutSelfExclusion);

}  // namespace
}  // namespace torlu::bench
