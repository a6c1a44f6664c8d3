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

// The shared fixtures: `millions` (1 or 5) million events, with 200,000 edges and 5,000 threads
// per million.
seeder::SeedOptions shared_database_options(int millions = 1);

// The path of a shared fixture database. The first call in a build tree seeds it (a few seconds
// for 1 million events, about a minute for 5); later calls, in this run or the next, reuse the
// file.
std::expected<std::filesystem::path, std::string> shared_database(int millions = 1);

// A private copy of `source` in `folder`, for benchmarks that change or delete data.
std::expected<std::filesystem::path, std::string> copy_database(
    const std::filesystem::path& source, const std::filesystem::path& folder);

// A private copy of a shared fixture in `folder` (seeding it first if need be).
std::expected<std::filesystem::path, std::string> copy_of_shared_database(
    const std::filesystem::path& folder, int millions = 1);

}  // namespace torlu::bench
