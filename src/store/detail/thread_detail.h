#pragma once

#include <expected>
#include <string>

#include "context/context.h"
#include "records/work_memory_views.h"

namespace torlu::store {

// The thread with its windows, files, tabs, layout preview and last clipboard transfer.
std::expected<ThreadDetail, std::string> get_thread_detail(Context& context,
                                                           const std::string& thread_id);

}  // namespace torlu::store
