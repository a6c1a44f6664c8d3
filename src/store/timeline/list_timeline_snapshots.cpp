/*
 * Turns the newest recorded events into timeline snapshots. The events are cut into at most eight
 * consecutive runs and each run becomes one snapshot. Every snapshot carries the id of the first
 * open thread returned, or an empty id when there is none.
 */
#include "store/timeline/list_timeline_snapshots.h"

#include "store/threads/open_threads.h"
#include "store/timeline/snapshot_builder.h"
#include "store/timeline/timeline_events.h"

namespace torlu::store {

std::expected<std::vector<TimelineSnapshot>, std::string> list_timeline_snapshots(
    Context& context, const std::string& /*date_iso*/) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    const std::vector<WorkThread> threads = query_open_threads(context, 10, 0.0);
    const std::string thread_id = threads.empty() ? std::string() : threads.front().threadId;

    const std::vector<timeline::TimelineEvent> events = timeline::newest_events(*connection);
    // Example: 20 events give runs of 3, 3, 3, 3, 2, 2, 2, 2; with no events there are no runs and
    // the result is empty.
    const std::vector<timeline::Run> runs = timeline::split_into_runs(events.size());
    std::vector<TimelineSnapshot> snapshots;
    snapshots.reserve(runs.size());
    // The first snapshot's span begins at its own first event; each later one begins where the
    // previous run ended.
    std::string prev_time_label = events.empty() ? std::string() : events.front().time_label;
    for (std::size_t index = 0; index < runs.size(); ++index) {
        const std::span<const timeline::TimelineEvent> run(events.data() + runs[index].begin,
                                                           runs[index].size);
        snapshots.push_back(timeline::build_snapshot(run, {.index = index,
                                                           .run_count = runs.size(),
                                                           .prev_time_label = prev_time_label,
                                                           .thread_id = thread_id}));
        prev_time_label = run.back().time_label;
    }
    return snapshots;
}

}  // namespace torlu::store
