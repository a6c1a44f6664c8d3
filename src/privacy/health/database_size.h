#pragma once

#include <cstdint>

#include "store/database.h"

namespace torlu::privacy {

// Bytes of the database file and its write-ahead log together; a file that cannot be examined
// counts 0 bytes. Never fails.
std::uint64_t database_files_bytes(const store::Database& database);

// The same size in MiB, rounded to two decimals.
double database_size_mb(const store::Database& database);

}  // namespace torlu::privacy
