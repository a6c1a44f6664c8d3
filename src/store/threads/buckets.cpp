#include "store/threads/buckets.h"

#include <string>

#include "records/text.h"
#include "store/threads/collect_rows.h"
#include "store/threads/open_threads.h"
#include "store/threads/parameter_count.h"

namespace torlu::store {
namespace {

bool contains_lowered(const std::string& haystack, std::string_view query) {
    return text::to_lower(haystack).find(query) != std::string::npos;
}

// Most urgent first; equal rows newest row first, the order the index walk used to give them.
constexpr std::string_view kBucketOrder =
    " ORDER BY priority DESC, updated_at DESC, tie DESC LIMIT 80";

// One arm of a bucket: its rows with the row id that breaks ties in priority and time, in the
// order the priority indexes keep them.
std::string bucket_arm(std::string_view where) {
    return "SELECT " + std::string(kWorkThreadColumns) + ", rowid AS tie FROM work_threads WHERE " +
           std::string(where) + " AND " + std::string(kOwnThreadTitles);
}

std::string bucket_union(std::string_view first, std::string_view second) {
    return bucket_arm(first) + " UNION ALL " + bucket_arm(second) + std::string(kBucketOrder);
}

}  // namespace

double read_brief_threshold(Connection& connection) {
    auto statement =
        connection.prepare("SELECT brief_threshold FROM user_settings WHERE id = 1 LIMIT 1");
    if (!statement) {
        return kDefaultBriefThreshold;
    }
    auto row = statement->step();
    if (!row || !*row) {
        return kDefaultBriefThreshold;
    }
    return statement->column_double(0).value_or(kDefaultBriefThreshold);
}

// Weekly and history are each two disjoint ranges of an index, merged in order, so neither walks
// past the focus rows (which rank above both) to find its own. The snoozed weekly rows come from
// the index of threads ever snoozed: the clock never reads before 1970, so a snooze still ahead
// of it is above 0.
std::string bucket_sql(std::string_view bucket) {
    const std::string name = text::to_lower(bucket);
    if (name == "history") {
        return bucket_union("status = 'closed'",
                            "status = 'open' AND priority < 35.0 AND snoozed_until <= ?2");
    }
    if (name == "weekly") {
        return bucket_union("status = 'open' AND priority >= 35.0 AND priority < ?1",
                            "status = 'open' AND snoozed_until > 0 AND snoozed_until > ?2 AND "
                            "NOT (priority >= 35.0 AND priority < ?1)");
    }
    return bucket_arm("status = 'open' AND priority >= ?1 AND snoozed_until <= ?2") +
           std::string(kBucketOrder);
}

bool thread_matches_query(std::string_view query, const WorkThread& thread) {
    if (query.empty()) {
        return true;
    }
    for (const std::string* field :
         {&thread.title, &thread.rootGoal, &thread.driftNotes, &thread.summary}) {
        if (contains_lowered(*field, query)) {
            return true;
        }
    }
    for (const auto& uri : thread.locationUris) {
        if (contains_lowered(uri, query)) {
            return true;
        }
    }
    return false;
}

std::expected<std::vector<WorkThread>, std::string> query_threads_by_bucket(
    Database& database, const platform::Clock& clock, std::string_view bucket,
    std::optional<std::string_view> search_query) {
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    const std::int64_t now = clock.now_unix();
    const double threshold = read_brief_threshold(*connection);
    auto statement = connection->prepare(bucket_sql(bucket));
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (statement->parameter_count() != 2) {
        return std::unexpected(wrong_parameter_count_text(2, statement->parameter_count()));
    }
    if (auto bound = statement->bind(1, threshold); !bound) {
        return std::unexpected(bound.error());
    }
    if (auto bound = statement->bind(2, now); !bound) {
        return std::unexpected(bound.error());
    }
    const std::string query = text::to_lower(text::trim(search_query.value_or("")));
    return collect_work_thread_rows(*statement, clock, std::string_view(query));
}

}  // namespace torlu::store
