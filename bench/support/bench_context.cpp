#include "support/bench_context.h"

#include <cstdlib>

namespace torlu::bench {

BenchTempDir::BenchTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torlu-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

BenchTempDir::~BenchTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

BenchContext::BenchContext(const std::filesystem::path& database_file) {
    env.set("LOCALAPPDATA", (dir / "appdata").string());
    env.set("ORVANE_TORLU_DB", database_file.string());
    env.set("COMPUTERNAME", "BENCH-PC");
}

}  // namespace torlu::bench
