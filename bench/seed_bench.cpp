#include <benchmark/benchmark.h>

#include "seed-db/seeder.h"
#include "support/bench_context.h"

namespace torlu::bench {
namespace {

// Seeding 100,000 events with the proportions of the shared fixture: the cost that decides how
// long a first benchmark run or a demo set-up waits.
void BM_SeedDatabase(benchmark::State& state) {
    const auto events = static_cast<std::size_t>(state.range(0));
    const seeder::SeedOptions options{.seed = 1,
                                      .events = events,
                                      .threads = events / 200,
                                      .edges = events / 5,
                                      .clipboard = seeder::default_clipboard_count(events),
                                      .now = kBenchNow};
    BenchTempDir dir;
    const auto db = dir / "seed.db";
    for (auto _ : state) {
        auto summary = seeder::seed_database(db, options);
        if (!summary) {
            state.SkipWithError(summary.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(summary->events);
        // The seeder never writes over an existing file; removing it is not part of seeding.
        state.PauseTiming();
        std::filesystem::remove(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events));
}
BENCHMARK(BM_SeedDatabase)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Every command opens its own connection: the floor under every work-memory benchmark, measured
// on the shared fixture (its first use in a build tree seeds it).
void BM_OpenSharedDatabase(benchmark::State& state) {
    const auto path = shared_database();
    if (!path) {
        state.SkipWithError(path.error().c_str());
        return;
    }
    BenchContext bench(*path);
    for (auto _ : state) {
        auto connection = bench.context.database.open();
        if (!connection) {
            state.SkipWithError(connection.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(connection->handle());
    }
}
BENCHMARK(BM_OpenSharedDatabase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torlu::bench
