#pragma once

#include <cstdint>
#include <optional>

#include "store/sqlite.h"

// Event counts per UTC quarter hour, kept in `event_quarter_counts` by triggers on `raw_events`
// as the collector writes, so that reads over the whole history (the brief's hour bars, the
// health's total) cost a few thousand rows instead of a pass over every event.
//
// A row's `quarter` is `ts_utc / 900` for numeric times from 1970 up to the end of year 9999, and
// kOutOfRangeQuarter for every other time (negative, later, text, blobs). `fractional_events`
// counts the non-integer times among `events`: their local hour is worked out one by one.
namespace torlu::store {

inline constexpr std::int64_t kQuarterSeconds = 900;
// The first second after the range of SQLite's date functions (10000-01-01 00:00:00 UTC), a
// quarter-hour boundary.
inline constexpr std::int64_t kEndOfDates = 253'402'300'800;
inline constexpr std::int64_t kOutOfRangeQuarter = -1;

// Creates the table and its triggers where missing. Whenever any of them was missing (a
// database from before them, or one a tool changed) the table is filled anew from the events,
// in the same transaction, so no write of the collector falls between the count and the
// triggers.
DbResult<void> ensure_event_counts(Connection& connection);

// Deletes every event, and with them every count, in one write transaction. The counting
// triggers are dropped for it and made again: row by row they would run once per event, and
// SQLite could not clear the table wholesale.
DbResult<void> delete_all_events(Connection& connection);

// The number of events according to the table; nothing when it is missing or unreadable.
std::optional<std::int64_t> counted_events(Connection& connection);

}  // namespace torlu::store
