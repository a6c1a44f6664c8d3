#pragma once

#include <string>

#include "context/context.h"
#include "records/work_memory_views.h"

namespace torlu::store {

// The catch-up page. Never fails: what cannot be read stays empty.
DailyBrief get_daily_brief(Context& context, const std::string& date_iso);

}  // namespace torlu::store
