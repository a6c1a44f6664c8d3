#pragma once

#include <optional>
#include <vector>

#include "cloud/ask/ask_answer.h"
#include "cloud/ask/ask_query.h"
#include "records/json_fwd.h"
#include "records/work_thread.h"

// What a question sends to the cloud service and how its reply becomes an answer.
namespace torlu::cloud {

inline constexpr std::string_view kCloudAnswerSource = "orvane_cloud_ai";

// The first 8 threads with their first 5 places, keys in byte order; values as stored.
OrderedJson build_local_threads_context(const std::vector<WorkThread>& threads);

// {"localThreads": ..., "question": the trimmed query}.
OrderedJson ask_request_body(const AskQuery& query, const std::vector<WorkThread>& threads);

// The reply as an answer when its "headline" is a string with more than white space, completed
// from the thread it names (the first thread when it names none of them); nothing otherwise.
// `threads` is never empty.
std::optional<AskAnswer> cloud_answer_from_reply(const OrderedJson& reply,
                                                 const std::vector<WorkThread>& threads);

}  // namespace torlu::cloud
