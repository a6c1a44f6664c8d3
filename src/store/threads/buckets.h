#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/work_thread.h"
#include "store/database.h"

namespace torlu::store {

inline constexpr double kDefaultBriefThreshold = 65.0;

// The user's brief threshold from the settings row; 65.0 when it cannot be read.
double read_brief_threshold(Connection& connection);

// The statement of one of three fixed buckets: "history", "weekly", or focus for any other name
// (compared after full lower-casing); ?1 is the brief threshold, ?2 the time now. The bucket text
// itself never reaches the SQL.
std::string bucket_sql(std::string_view bucket);

// `query` is already trimmed and lower-cased; the empty query matches every thread. Searches the
// display title, root goal, drift notes, summary and location URIs.
bool thread_matches_query(std::string_view query, const WorkThread& thread);

// Up to 80 threads of the bucket, most urgent first, own windows left out, then filtered by the
// search text.
std::expected<std::vector<WorkThread>, std::string> query_threads_by_bucket(
    Database& database, const platform::Clock& clock, std::string_view bucket,
    std::optional<std::string_view> search_query);

}  // namespace torlu::store
