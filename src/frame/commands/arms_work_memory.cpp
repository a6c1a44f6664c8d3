/*
 * Work-memory arms. Each one names the keys its body needs and lets `call_with` read them in
 * order. It hands the values and the context to the body of the same name, and `to_answer` turns
 * that body's result into the page's answer. The first unreadable argument ends the call with the
 * invoke error naming it, so no body runs on partial input. The two arms with no arguments, wiping
 * history and exporting the ledger, answer their body directly.
 */
#include "frame/commands/arms.h"
#include "frame/commands/call_with.h"
#include "frame/commands/command_bodies.h"

namespace torlu::commands::arms {

CommandAnswer list_work_threads(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& filter) { return bodies::list_work_threads(call.context, filter); },
        arg::OptionalText{"filter"});
}

CommandAnswer get_threads_by_bucket(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& bucket, const auto& search_query) {
            return bodies::get_threads_by_bucket(call.context, bucket, search_query);
        },
        arg::Text{"bucket"}, arg::OptionalText{"searchQuery"});
}

CommandAnswer get_open_loops(const Call& call) {
    return call_with(
        call.args,
        [&](double min_priority) { return bodies::get_open_loops(call.context, min_priority); },
        arg::Number{"minPriority"});
}

CommandAnswer snooze_thread(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id, std::int64_t hours) {
            return bodies::snooze_thread(call.context, thread_id, hours);
        },
        arg::Text{"threadId"}, arg::Integer{"hours"});
}

CommandAnswer mark_thread_closed(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) { return bodies::mark_thread_closed(call.context, thread_id); },
        arg::Text{"threadId"});
}

CommandAnswer reopen_thread(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) { return bodies::reopen_thread(call.context, thread_id); },
        arg::Text{"threadId"});
}

CommandAnswer get_thread_detail(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) { return bodies::get_thread_detail(call.context, thread_id); },
        arg::Text{"threadId"});
}

CommandAnswer restore_workspace(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id, const auto& snapshot_id) {
            return bodies::restore_workspace(call.context, thread_id, snapshot_id);
        },
        arg::Text{"threadId"}, arg::OptionalText{"snapshotId"});
}

CommandAnswer restore_snapshot(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& uris, const auto& thread_id, const auto& snapshot_id) {
            return bodies::restore_snapshot(call.context, uris, thread_id, snapshot_id);
        },
        arg::TextList{"uris"}, arg::OptionalText{"threadId"}, arg::OptionalText{"snapshotId"});
}

CommandAnswer resume_thread(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) { return bodies::resume_thread(call.context, thread_id); },
        arg::Text{"threadId"});
}

CommandAnswer open_single_uri(const Call& call) {
    return call_with(
        call.args, [&](const auto& uri) { return bodies::open_single_uri(call.context, uri); },
        arg::Text{"uri"});
}

CommandAnswer copy_thread_context(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) { return bodies::copy_thread_context(call.context, thread_id); },
        arg::Text{"threadId"});
}

CommandAnswer send_brief_to_orvane(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& thread_id) {
            return bodies::send_brief_to_orvane(call.context, thread_id);
        },
        arg::OptionalText{"threadId"});
}

CommandAnswer get_daily_brief(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& date_iso) { return bodies::get_daily_brief(call.context, date_iso); },
        arg::Text{"dateIso"});
}

CommandAnswer list_timeline_snapshots(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& date_iso) {
            return bodies::list_timeline_snapshots(call.context, date_iso);
        },
        arg::Text{"dateIso"});
}

CommandAnswer wipe_local_history(const Call& call) {
    // No argument is read, so any argument set is accepted, even one that is not an object.
    return to_answer(bodies::wipe_local_history(call.context));
}

CommandAnswer export_encrypted_ledger(const Call& call) {
    // Takes no arguments; the body's result or error text is answered as it is.
    return to_answer(bodies::export_encrypted_ledger(call.context));
}

}  // namespace torlu::commands::arms
