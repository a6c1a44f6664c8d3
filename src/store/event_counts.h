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
//
// The quarter hour the collector is writing in, and any later one, is left out of the table:
// readers count its events through the time index. `event_quarter_live` holds the first such
// quarter; the first event of a later one moves it on and hands the quarters in between to the
// table. So the collector's usual write (a new event, now) changes no count and writes no page
// of them, while every read stays exact.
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

// Drops the triggers that keep the counts (the wipe makes them again; benchmarks measure the
// collector's writes without them).
DbResult<void> drop_counting_triggers(Connection& connection);

// Deletes every event, and with them every count, in one write transaction. The counting
// triggers are dropped for it and made again: row by row they would run once per event, and
// SQLite could not clear the table wholesale.
DbResult<void> delete_all_events(Connection& connection);

// Every quarter with events as rows of (quarter, events, fractional_events): the table's in
// quarter order, then the live quarters, which come after them all, counted from their events.
// One statement, and so one snapshot. When the table cannot tell the live quarters, the first
// row is all NULLs.
DbResult<Statement> prepare_quarter_counts(Connection& connection);

// The number of events, the table's and the live quarters'; nothing when the table is missing
// or unreadable.
std::optional<std::int64_t> counted_events(Connection& connection);

}  // namespace torlu::store
