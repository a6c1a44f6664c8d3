#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "path_style.h"

namespace torlu::seeder {

// Raised whenever the generated data changes, so that cached fixture databases are rebuilt.
inline constexpr int kFixtureVersion = 2;

struct SeedOptions {
    std::uint64_t seed = 42;
    std::size_t events = 10'000;
    std::size_t threads = 200;
    std::size_t edges = 2'000;
    // How many of `events` are clipboard transfers.
    std::size_t clipboard = 500;
    // The moment the fixture is recorded "at": events lie in the 30 days before it, the
    // collector's heartbeat just before it.
    std::int64_t now = 1'750'000'000;
    // How file paths are written. By default, as this platform writes them, under the folder
    // `seed-db-files` beside the database, where the files the threads point at are made.
    std::optional<PathStyle> paths{};
};

// The clipboard share used when only the event count is given.
inline std::size_t default_clipboard_count(std::size_t events) {
    return events / 20;
}

// Rows written per table.
struct SeedSummary {
    std::size_t events = 0;
    std::size_t threads = 0;
    std::size_t edges = 0;
    std::size_t clipboard = 0;
    std::size_t events_last_48h = 0;
};

// Creates the database at `db` the way the application does (same schema set-up, same seed rows)
// and fills it the way the collector would. The same options give the same rows (for databases
// in one folder, as the file paths lie beside the database). Refuses a path
// that already exists rather than mixing fixture rows into someone's data.
std::expected<SeedSummary, std::string> seed_database(const std::filesystem::path& db,
                                                      const SeedOptions& options);

}  // namespace torlu::seeder
