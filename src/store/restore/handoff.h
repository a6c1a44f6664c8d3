#pragma once

#include <optional>
#include <string>

#include "context/context.h"

namespace torlu::store {

// The hand-off text of the given open thread, else of the most urgent one; also put on the
// clipboard. Never fails.
std::string send_brief_to_orvane(Context& context, const std::optional<std::string>& thread_id);

}  // namespace torlu::store
