#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "seed-db/seeder.h"

namespace torlu::bench {

// "Now" of the shared fixture: its events lie in the 30 days before, and benchmark clocks are
// pinned to it so that snoozes, buckets and ages read the same on every run.
inline constexpr std::int64_t kBenchNow = 1'750'000'000;

// The shared fixture: 1,000,000 events, 200,000 edges and 5,000 threads.
seeder::SeedOptions shared_database_options();

// The path of the shared fixture database. The first call in a build tree seeds it (a few
// seconds); later calls, in this run or the next, reuse the file.
std::expected<std::filesystem::path, std::string> shared_database();

// A private copy of `source` in `folder`, for benchmarks that change or delete data.
std::expected<std::filesystem::path, std::string> copy_database(
    const std::filesystem::path& source, const std::filesystem::path& folder);

// A private copy of the shared fixture in `folder` (seeding it first if need be).
std::expected<std::filesystem::path, std::string> copy_of_shared_database(
    const std::filesystem::path& folder);

}  // namespace torlu::bench
