#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "context/context.h"
#include "records/work_memory_views.h"
#include "store/database.h"

// The pieces of the daily brief; each reads what it needs on its own connection and gives an
// empty result when it cannot.
namespace torlu::store::brief {

// Display title before " - ", trimmed and lower-cased: threads with one key are one piece of work.
std::string thread_key(const WorkThread& thread);

// Up to 4 open threads, most urgent first, one per thread key.
std::vector<WorkThread> priority_queue(Context& context);

// Up to 4 of the most recently updated threads (closed and snoozed ones too), one per key.
std::vector<RecapItem> recap_items(Context& context);
// "{}m ago", "{}h ago" or "Yesterday" for a thread last updated at `updated_at`.
std::string age_label(std::int64_t now, std::int64_t updated_at);

// Minutes the queue saves by restoring at most 6 windows per thread, never below 15.
std::uint64_t recovery_minutes_saved(const std::vector<WorkThread>& queue);

// Recorded events per local hour of the day (0 to 23) over the whole history.
std::map<int, std::uint64_t> events_per_local_hour(Context& context);
// The 12 bars from 8 a.m. to 7 p.m.
std::vector<HourCadence> build_hourly_activity_bars(const std::map<int, std::uint64_t>& counts);

// The 4 newest clipboard transfers, the application's own left out.
std::vector<ClipboardItem> abandoned_clipboard(Context& context);

}  // namespace torlu::store::brief
