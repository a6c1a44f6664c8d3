#include "support/bench_database.h"

#include <unistd.h>

#include <cstdio>

namespace torlu::bench {
namespace {

namespace fs = std::filesystem;

// Its name carries everything that shapes its rows, so a change of sizes, seed or generator
// builds a new file instead of reusing a stale one.
fs::path cached_path(const seeder::SeedOptions& options) {
    return fs::path(TORLU_BENCH_DATA_DIR) /
           ("torlu-e" + std::to_string(options.events) + "-x" + std::to_string(options.edges) +
            "-t" + std::to_string(options.threads) + "-s" + std::to_string(options.seed) + "-n" +
            std::to_string(options.now) + "-v" + std::to_string(seeder::kFixtureVersion) + ".db");
}

}  // namespace

seeder::SeedOptions shared_database_options(int millions) {
    const auto scale = static_cast<std::size_t>(millions);
    return seeder::SeedOptions{.seed = 20'250'614,
                               .events = scale * 1'000'000,
                               .threads = scale * 5'000,
                               .edges = scale * 200'000,
                               .clipboard = seeder::default_clipboard_count(scale * 1'000'000),
                               .now = kBenchNow};
}

std::expected<fs::path, std::string> shared_database(int millions) {
    const seeder::SeedOptions options = shared_database_options(millions);
    const fs::path path = cached_path(options);
    std::error_code error;
    if (fs::exists(path, error)) {
        return path;
    }
    fs::create_directories(path.parent_path(), error);
    if (error) {
        return std::unexpected("cannot create " + path.parent_path().string() + ": " +
                               error.message());
    }
    // Seeded under a name of this process and renamed when complete: an interrupted run never
    // leaves a half-filled file under the name the next run trusts.
    const fs::path partial = path.string() + ".partial-" + std::to_string(::getpid());
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(partial.string() + suffix, error);
    }
    std::fprintf(stderr, "Building the shared benchmark database %s (once per build tree)...\n",
                 path.c_str());
    auto seeded = seeder::seed_database(partial, options);
    if (!seeded) {
        return std::unexpected("seeding the benchmark database failed: " + seeded.error());
    }
    if (fs::exists(path, error)) {
        // Another run finished first; keep its file, which is open there.
        fs::remove(partial, error);
        return path;
    }
    fs::rename(partial, path, error);
    if (error) {
        return std::unexpected("cannot move " + partial.string() +
                               " into place: " + error.message());
    }
    return path;
}

std::expected<fs::path, std::string> copy_database(const fs::path& source, const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path target = folder / source.filename();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    if (error) {
        return std::unexpected("cannot copy " + source.string() + " to " + target.string() + ": " +
                               error.message());
    }
    // A stale log of an earlier copy would be replayed into this one.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::remove(target.string() + suffix, error);
    }
    return target;
}

std::expected<fs::path, std::string> copy_of_shared_database(const fs::path& folder, int millions) {
    auto source = shared_database(millions);
    if (!source) {
        return std::unexpected(source.error());
    }
    return copy_database(*source, folder);
}

}  // namespace torlu::bench
