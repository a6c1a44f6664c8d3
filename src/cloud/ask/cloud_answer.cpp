/*
 * Builds the body sent with a question and turns the service's reply into an answer. The request
 * carries at most eight threads, each cut to five places. The reply's headline decides whether the
 * reply is used at all. A missing body or goal reminder is filled from the matched local thread,
 * and links come only from that thread's places.
 */
#include "cloud/ask/cloud_answer.h"

#include <algorithm>
#include <string>

#include "cloud/ask/direct_links.h"
#include "cloud/reply_fields.h"
#include "records/json.h"
#include "records/text.h"
#include "store/threads/open_threads.h"

namespace torlu::cloud {
namespace {

constexpr std::size_t kThreadsSent = 8;
constexpr std::size_t kPlacesSentPerThread = 5;

// Written with its keys in byte order, as the service expects.
OrderedJson thread_context(const WorkThread& thread) {
    // Keeps at most five places, so a thread with seven places sends its first five and a thread
    // with two sends both.
    const std::size_t places = std::min(thread.locationUris.size(), kPlacesSentPerThread);
    // Keys are assigned in byte order, from category to updatedAt, so a new key must go at its
    // sorted place in this sequence.
    OrderedJson entry = OrderedJson::object();
    entry["category"] = thread.category;
    entry["locationUris"] =
        std::vector<std::string>(thread.locationUris.begin(), thread.locationUris.begin() + places);
    entry["rootGoal"] = thread.rootGoal;
    entry["summary"] = thread.summary;
    entry["threadId"] = thread.threadId;
    entry["title"] = thread.title;
    entry["updatedAt"] = thread.updatedAt;
    return entry;
}

// An absent member and a member of only white space both come out as the empty string.
std::string trimmed_member(const OrderedJson& reply, std::string_view key) {
    return std::string(text::trim(text_member(reply, key).value_or("")));
}

// An id that is empty after trimming, or that names no listed thread, falls back to the first
// thread: with threads [a, b], "b" picks b and "z" picks a. The result refers into `threads`,
// which must be non-empty.
const WorkThread& matched_thread(const OrderedJson& reply, const std::vector<WorkThread>& threads) {
    const std::string id = trimmed_member(reply, "matched_thread_id");
    if (!id.empty()) {
        const auto found = std::ranges::find(threads, id, &WorkThread::threadId);
        if (found != threads.end()) {
            return *found;
        }
    }
    return threads.front();
}

}  // namespace

OrderedJson build_local_threads_context(const std::vector<WorkThread>& threads) {
    OrderedJson context = OrderedJson::array();
    // With 12 threads only the first 8 are sent, and with 3 threads all 3 are sent.
    const std::size_t sent = std::min(threads.size(), kThreadsSent);
    for (std::size_t index = 0; index < sent; ++index) {
        context.push_back(thread_context(threads[index]));
    }
    return context;
}

OrderedJson ask_request_body(const AskQuery& query, const std::vector<WorkThread>& threads) {
    // Here too "localThreads" is set before "question", which keeps the keys in byte order.
    OrderedJson body = OrderedJson::object();
    body["localThreads"] = build_local_threads_context(threads);
    body["question"] = query.trimmed;
    return body;
}

std::optional<AskAnswer> cloud_answer_from_reply(const OrderedJson& reply,
                                                 const std::vector<WorkThread>& threads) {
    std::string headline = trimmed_member(reply, "headline");
    // A reply without a headline is unusable. An empty list is also refused, since matched_thread
    // would read its front.
    if (headline.empty() || threads.empty()) {
        return std::nullopt;
    }
    const WorkThread& thread = matched_thread(reply, threads);
    DirectLinks links;
    // Links come only from the matched thread's places and never from the reply.
    links.top_up_from(thread.locationUris);

    AskAnswer answer;
    answer.headline = std::move(headline);
    answer.body = trimmed_member(reply, "body");
    // An empty body falls back to the thread's summary, and an empty goal reminder falls back to
    // where the thread left off.
    if (answer.body.empty()) {
        answer.body = thread.summary;
    }
    answer.goalReminder = trimmed_member(reply, "goal_reminder");
    if (answer.goalReminder.empty()) {
        answer.goalReminder = store::where_left_off_text(thread);
    }
    answer.matchedThreadId = thread.threadId;
    answer.matchedThreadTitle = thread.title;
    answer.directLinks = links.release();
    // Every accepted cloud reply is marked exact, whatever it matched.
    answer.hasExactMatch = true;
    // "source" is taken from the reply when present, otherwise the cloud constant is used;
    // aiBackend stays empty when the reply has none.
    answer.source = text_member(reply, "source").value_or(std::string(kCloudAnswerSource));
    answer.aiBackend = text_member(reply, "ai_backend");
    return answer;
}

}  // namespace torlu::cloud
