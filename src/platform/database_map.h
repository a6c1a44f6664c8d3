#pragma once

#include <cstdint>

namespace torlu::platform {

// How much of a database file a connection reads through a memory map. A POSIX system cuts a
// file that other processes map, and SQLite maps it afresh once another connection changed it.
// Windows cannot cut a mapped file: SQLite then leaves it at its old size, so a VACUUM (the
// wipe's among them) would keep the old pages at its end while any connection maps it. There
// the file is read without a map.
#ifdef _WIN32
inline constexpr std::int64_t kDatabaseMapBytes = 0;
#else
inline constexpr std::int64_t kDatabaseMapBytes = 2'147'418'112;  // SQLite's own build limit
#endif

}  // namespace torlu::platform
