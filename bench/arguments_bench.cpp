#include <benchmark/benchmark.h>

#include <string>

#include "frame/commands/arguments.h"
#include "records/strict_json.h"

namespace torlu::bench {
namespace {

// An argument object of about `bytes` bytes of small keys ("k0":0,"k1":1,...), the key a command
// reads last.
std::string many_small_keys(std::size_t bytes) {
    std::string text = "{";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text += "\"threadId\":\"t1\"}";
    return text;
}

// What every command pays before its body runs, on the page bridge's UI thread or a worker: the
// argument text read as a page's reader reads it, then one argument taken from it. The argument
// is MB megabytes of small keys.
void BM_ReadLargeArguments(benchmark::State& state) {
    const std::string text = many_small_keys(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        auto args = parse_call_arguments(text);
        if (!args) {
            state.SkipWithError(args.error().c_str());
            break;
        }
        auto thread_id = commands::Arguments("get_thread_detail", args->json()).text("threadId");
        benchmark::DoNotOptimize(thread_id);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadLargeArguments)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torlu::bench
