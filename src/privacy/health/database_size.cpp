/*
 * Sizes the database as the main file plus the "-wal" file beside it. Each is read without
 * throwing, and a missing file counts as zero.
 */
#include "privacy/health/database_size.h"

#include <cmath>
#include <filesystem>

namespace torlu::privacy {
namespace {

namespace fs = std::filesystem;

std::uint64_t file_bytes(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

std::uint64_t database_files_bytes(const store::Database& database) {
    const fs::path path = database.database_path();
    fs::path wal = path;
    wal += "-wal";
    return file_bytes(path) + file_bytes(wal);
}

double database_size_mb(const store::Database& database) {
    // ldexp with -20 divides by 2^20; for example, 3,670,016 bytes give 3.5 MiB, which stays 3.5
    // after rounding to hundredths.
    const double mib = std::ldexp(static_cast<double>(database_files_bytes(database)), -20);
    return std::round(mib * 100.0) / 100.0;
}

}  // namespace torlu::privacy
