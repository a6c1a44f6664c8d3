// The work-memory commands, answered by the store's bodies in their JSON forms.
#include "frame/commands/command_bodies.h"
#include "store/threads/thread_commands.h"
#include "store/work_memory_commands.h"

namespace torlu::bodies {
namespace {

// Turns a store result into the page's answer. An error's text is moved out unchanged, and
// `to_json` runs only on a value. So a store failure never reaches a JSON form, and a bad bucket
// or unknown thread id reads as the store worded it.
template <typename T, typename ToJson>
Outcome<OrderedJson> as_json(std::expected<T, std::string> result, ToJson to_json) {
    if (!result) {
        return std::unexpected(std::move(result.error()));
    }
    return to_json(*result);
}

}  // namespace

// An absent filter is passed on as absent. The store's result goes straight to
// work_threads_to_json, with no error branch here.
Outcome<OrderedJson> list_work_threads(Context& context, const std::optional<std::string>& filter) {
    return work_threads_to_json(store::list_work_threads(context, filter));
}

Outcome<OrderedJson> get_threads_by_bucket(Context& context, const std::string& bucket,
                                           const std::optional<std::string>& search_query) {
    return as_json(store::get_threads_by_bucket(context, bucket, search_query),
                   work_threads_to_json);
}

// `min_priority` reaches the store as given, with no range check at this layer.
Outcome<OrderedJson> get_open_loops(Context& context, double min_priority) {
    return work_threads_to_json(store::get_open_loops(context, min_priority));
}

// Answers the number the store returns. `hours` is passed on unchecked, so zero or negative values
// are the store's to judge.
Outcome<std::int64_t> snooze_thread(Context& context, const std::string& thread_id,
                                    std::int64_t hours) {
    return store::snooze_thread(context, thread_id, hours);
}

Outcome<void> mark_thread_closed(Context& context, const std::string& thread_id) {
    return store::mark_thread_closed(context, thread_id);
}

Outcome<void> reopen_thread(Context& context, const std::string& thread_id) {
    return store::reopen_thread(context, thread_id);
}

// Converted only on success, through as_json, like the bucket and timeline reads.
Outcome<OrderedJson> get_thread_detail(Context& context, const std::string& thread_id) {
    return as_json(store::get_thread_detail(context, thread_id), thread_detail_to_json);
}

// An absent `snapshot_id` is passed on as absent for the store to resolve. The same
// restore_result_to_json form serves both restores.
Outcome<OrderedJson> restore_workspace(Context& context, const std::string& thread_id,
                                       const std::optional<std::string>& snapshot_id) {
    return as_json(store::restore_workspace(context, thread_id, snapshot_id),
                   restore_result_to_json);
}

// The URIs go to the store in the page's order, duplicates included.
Outcome<OrderedJson> restore_snapshot(Context& context, const std::vector<std::string>& uris,
                                      const std::optional<std::string>& thread_id,
                                      const std::optional<std::string>& snapshot_id) {
    return as_json(store::restore_snapshot(context, uris, thread_id, snapshot_id),
                   restore_result_to_json);
}

// Answers the store's text as is, with no JSON form.
Outcome<std::string> resume_thread(Context& context, const std::string& thread_id) {
    return store::resume_thread(context, thread_id);
}

Outcome<void> open_single_uri(Context& context, const std::string& uri) {
    return store::open_single_uri(context, uri);
}

Outcome<std::string> copy_thread_context(Context& context, const std::string& thread_id) {
    return store::copy_thread_context(context, thread_id);
}

// An absent thread id is handed on as absent.
Outcome<std::string> send_brief_to_orvane(Context& context,
                                          const std::optional<std::string>& thread_id) {
    return store::send_brief_to_orvane(context, thread_id);
}

// `date_iso` is passed on unparsed; any check of its form is the store's.
Outcome<OrderedJson> get_daily_brief(Context& context, const std::string& date_iso) {
    return daily_brief_to_json(store::get_daily_brief(context, date_iso));
}

Outcome<OrderedJson> list_timeline_snapshots(Context& context, const std::string& date_iso) {
    return as_json(store::list_timeline_snapshots(context, date_iso), timeline_snapshots_to_json);
}

// Only the store's empty outcome or its error text comes back.
Outcome<void> wipe_local_history(Context& context) {
    return store::wipe_local_history(context);
}

Outcome<std::string> export_encrypted_ledger(Context& context) {
    return store::export_encrypted_ledger(context);
}

}  // namespace torlu::bodies
