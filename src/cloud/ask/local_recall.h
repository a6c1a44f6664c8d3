#pragma once

#include <cstdint>
#include <vector>

#include "cloud/ask/ask_answer.h"
#include "cloud/ask/ask_query.h"
#include "records/work_thread.h"
#include "store/database.h"

// Answers a question about recent work from this machine alone: scores the open threads against
// the question's words and intents, looks for matching places in the newest recorded events,
// and tops the places up from the best thread.
namespace torlu::cloud {

inline constexpr std::string_view kLocalRecallSource = "local_recall";

// `threads` in the store's order (most urgent first); `now` in Unix seconds. Never fails: what
// cannot be read from the database only leaves out event places. An empty thread list gives
// the onboarding answer.
AskAnswer local_recall_answer(store::Database& database, std::int64_t now, const AskQuery& query,
                              const std::vector<WorkThread>& threads);

// The answer while no work thread has been recorded yet.
AskAnswer onboarding_answer();

}  // namespace torlu::cloud
