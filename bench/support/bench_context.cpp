#include "support/bench_context.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace torlu::bench {

BenchContext* shared_context(benchmark::State& state) {
    static std::unique_ptr<BenchContext> context;
    if (!context) {
        auto path = shared_database();
        if (!path) {
            state.SkipWithError(path.error().c_str());
            return nullptr;
        }
        context = std::make_unique<BenchContext>(*path);
        // The application creates its data folder at start-up; the export writes into it.
        std::filesystem::create_directories(context->database.app_data_dir());
    }
    return context.get();
}

}  // namespace torlu::bench
