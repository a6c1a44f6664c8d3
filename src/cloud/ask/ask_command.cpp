/*
 * Answers a free-text question from up to 50 open threads. The cloud service is tried first, and
 * the local recall search is the fallback. Both see the same thread list.
 */
#include "cloud/ask/ask_command.h"

#include "cloud/ask/ask_query.h"
#include "cloud/ask/cloud_answer.h"
#include "cloud/ask/local_recall.h"
#include "cloud/assistants/cloud_mode.h"
#include "cloud/cloud_api.h"
#include "records/json.h"
#include "store/threads/open_threads.h"

namespace torlu::cloud {
namespace {

// At most this many open threads are read, and the cloud request sends only the first eight of
// them.
constexpr std::int64_t kThreadsConsidered = 50;

std::optional<AskAnswer> ask_cloud(Context& context, const AskQuery& query,
                                   const std::vector<WorkThread>& threads) {
    // When cloud questions are not allowed, no request is made and the caller answers from local
    // recall.
    if (!cloud_questions_allowed(context)) {
        return std::nullopt;
    }
    auto reply = cloud_api_request(context, "POST", "/v1/ask", ask_request_body(query, threads));
    // A failed request also gives nothing, so local recall answers instead.
    if (!reply) {
        return std::nullopt;
    }
    return cloud_answer_from_reply(reply->json(), threads);
}

}  // namespace

AskAnswer ask_torlu(Context& context, std::string_view query) {
    const AskQuery ask = make_ask_query(query);
    const auto threads = store::query_open_threads(context, kThreadsConsidered, 0.0);
    // Checked first so that neither the cloud call nor the recall search runs without a thread to
    // match, because both read from the list.
    if (threads.empty()) {
        return onboarding_answer();
    }
    if (auto answer = ask_cloud(context, ask, threads)) {
        return std::move(*answer);
    }
    return local_recall_answer(context.database, context.clock.now_unix(), ask, threads);
}

}  // namespace torlu::cloud
