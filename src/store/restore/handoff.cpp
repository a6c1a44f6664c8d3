/*
 * Builds a hand-off text for one open thread and puts it on the clipboard. choose_thread reads the
 * five most urgent open threads first; a requested id found among them is copied from that list,
 * otherwise it is looked up alone with the same open, non-negative priority and not-snoozed
 * conditions. With no id, or no match either way, the most urgent thread is used. handoff_text
 * turns the choice, or its absence, into text, and the entry point returns that text whatever the
 * clipboard answers.
 */
#include "store/restore/handoff.h"

#include <charconv>
#include <cmath>
#include <string>

#include "store/restore/recovery_text.h"
#include "store/threads/open_threads.h"

namespace torlu::store {
namespace {

constexpr std::int64_t kHandoffCandidates = 5;

// ?1 is the thread id and ?2 the current Unix time, so a thread snoozed until a later moment is
// not found; the kOwnThreadTitles condition is joined with AND.
std::string open_thread_by_id_query() {
    return "SELECT " + std::string(kWorkThreadColumns) +
           " FROM work_threads WHERE thread_id = ?1 AND status = 'open' AND priority >= 0.0 "
           "AND snoozed_until <= ?2 AND " +
           std::string(kOwnThreadTitles) + " LIMIT 1";
}

// The asked-for thread when it is open, even outside the most urgent few: the detail page sends
// its own thread and must not get a hand-off about another one.
std::optional<WorkThread> open_thread_by_id(Context& context, const std::string& thread_id) {
    // Every failure here (no connection, a statement that does not prepare, no row, a read error)
    // becomes nullopt, so choose_thread treats a broken database like an unknown id.
    auto connection = context.database.open();
    if (!connection) {
        return std::nullopt;
    }
    auto statement = connection->prepare(open_thread_by_id_query());
    if (!statement) {
        return std::nullopt;
    }
    // The bound values go to ?1 and ?2 in this order.
    auto thread = read_work_thread_row(
        *statement, {std::string_view(thread_id), context.clock.now_unix()}, context.clock);
    if (!thread) {
        return std::nullopt;
    }
    return std::move(*thread);
}

std::optional<WorkThread> choose_thread(Context& context,
                                        const std::optional<std::string>& thread_id) {
    // Read even when an id is given, so that a match among the urgent few needs no second query
    // and a fallback is at hand.
    std::vector<WorkThread> urgent = query_open_threads(context, kHandoffCandidates, 0.0);
    if (thread_id) {
        for (const WorkThread& thread : urgent) {
            if (thread.threadId == *thread_id) {
                return clone_work_thread(thread);
            }
        }
        if (auto asked = open_thread_by_id(context, *thread_id)) {
            return asked;
        }
    }
    if (urgent.empty()) {
        return std::nullopt;
    }
    return clone_work_thread(urgent.front());
}

// Fixed notation with one decimal, e.g. 3.14159 gives "3.1" and 0.96 gives "1.0". The largest
// finite double has 309 integer digits, so 400 bytes hold it with its sign and decimal; NaN is
// spelled out here instead.
std::string priority_text(double priority) {
    if (std::isnan(priority)) {
        return "NaN";
    }
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, priority, std::chars_format::fixed, 1);
    return std::string(buffer, written.ptr);
}

// With a thread the text has four lines: the header, the title with its id, the priority and the
// locations joined with ", ".
std::string handoff_text(const std::optional<WorkThread>& thread) {
    if (!thread) {
        return "[TORLU -> Orvane Handoff] Workspace clear — no active threads pending.";
    }
    return "[TORLU -> Orvane Handoff]\nThread: " + thread->title + " (" + thread->threadId +
           ")\nPriority: " + priority_text(thread->priority) +
           "\nURIs: " + join_locations(thread->locationUris);
}

}  // namespace

std::string send_brief_to_orvane(Context& context, const std::optional<std::string>& thread_id) {
    std::string text = handoff_text(choose_thread(context, thread_id));
    (void)context.clipboard.write_text(text);
    return text;
}

}  // namespace torlu::store
