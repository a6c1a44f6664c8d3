#include <benchmark/benchmark.h>

#include <string>

#include "cloud/ask/ask_answer.h"
#include "cloud/ask/ask_command.h"
#include "records/json_form.h"
#include "support/bench_context.h"

// The question box answered on this machine, from the command body to the JSON text of the
// answer, on the shared fixture, with no saved session.
namespace torlu::bench {
namespace {

void measure_ask(benchmark::State& state, BenchContext* bench, const std::string& query) {
    if (bench == nullptr) {
        return;
    }
    std::size_t links = 0;
    for (auto _ : state) {
        std::string out;
        AskAnswer answer = cloud::ask_torlu(bench->context, query);
        links = answer.directLinks.size();
        out = to_compact_text(to_ordered_json(answer));
        benchmark::DoNotOptimize(out);
    }
    state.counters["links"] = static_cast<double>(links);
}

// Words to look for: the 400 newest events are scanned.
void BM_AskTorluLocal_Words(benchmark::State& state) {
    measure_ask(state, shared_context(state), "which ledger export fixed the rounding");
}
BENCHMARK(BM_AskTorluLocal_Words)->Unit(benchmark::kMillisecond);

// A resume question without words: threads only, no event scan.
void BM_AskTorluLocal_Resume(benchmark::State& state) {
    measure_ask(state, shared_context(state), "where did I leave off?");
}
BENCHMARK(BM_AskTorluLocal_Resume)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torlu::bench
