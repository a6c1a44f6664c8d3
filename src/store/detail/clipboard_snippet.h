#pragma once

#include <string>
#include <vector>

#include "records/work_memory_views.h"
#include "store/sqlite.h"

namespace torlu::store {

inline constexpr const char* kNoClipboardSnippet =
    "No recent clipboard transfers for this workspace.";

// Describes the recent clipboard transfer that best fits the thread's windows and tabs: its
// source, target and length, never the copied text.
std::string last_clipboard_snippet(Connection& connection, const std::vector<WindowItem>& items,
                                   bool has_tabs);

}  // namespace torlu::store
