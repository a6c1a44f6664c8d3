#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>

#include "frame/commands/dispatch.h"
#include "frame/fake/fake_context.h"
#include "platform/fake/temp_dir.h"
#include "support/bench_database.h"

namespace torlu::bench {

// A fresh folder for one benchmark, removed with everything in it.
class BenchTempDir : public platform::TempDir {
  public:
    BenchTempDir() : platform::TempDir("torlu-bench") {}
};

// A complete Context over a given database file: ORVANE_TORLU_DB points at it, the data folder
// (LOCALAPPDATA) is a fresh temporary folder, the clock is pinned to the fixture's "now", and the
// shell, opener and clipboard only record. Benchmarks that change data build it over a copy
// (copy_database), never over the shared file.
struct BenchContext : FakeContext {
    explicit BenchContext(const std::filesystem::path& database_file)
        : FakeContext({.folder_prefix = "torlu-bench",
                       .computer_name = "BENCH-PC",
                       .now = kBenchNow,
                       .database_file = database_file}) {
        // As the application's command workers do.
        database.keep_connections(kCommandThreads);
    }
};

// The context over a shared fixture (`millions` of events: 1 or 5) that the read-only benchmarks
// share; null (and the benchmark skipped with the reason) when the fixture cannot be built.
BenchContext* shared_context(benchmark::State& state, int millions = 1);

// The shared fixture of the benchmark's first argument: 1 or 5 million events.
inline BenchContext* sized_context(benchmark::State& state) {
    return shared_context(state, static_cast<int>(state.range(0)));
}

}  // namespace torlu::bench
