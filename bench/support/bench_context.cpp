#include "support/bench_context.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace torlu::bench {

BenchContext* shared_context(benchmark::State& state, int millions) {
    static std::map<int, std::unique_ptr<BenchContext>> contexts;
    auto& context = contexts[millions];
    if (!context) {
        auto path = shared_database(millions);
        if (!path) {
            state.SkipWithError(path.error().c_str());
            return nullptr;
        }
        context = std::make_unique<BenchContext>(*path);
        // The application creates its data folder at start-up; the export writes into it.
        std::filesystem::create_directories(context->database.app_data_dir());
        // Its first open also brings a fixture from an older schema up to date: done here, so
        // that no benchmark measures that once-only cost as one of its runs.
        if (auto opened = context->database.open(); !opened) {
            state.SkipWithError(opened.error().c_str());
            context.reset();
            return nullptr;
        }
    }
    return context.get();
}

}  // namespace torlu::bench
