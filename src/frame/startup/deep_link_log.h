#pragma once

#include <string_view>

#include "context/context.h"

namespace torlu {

// deep-link.log in the data folder: what the deep-link task did, one line per step, never
// truncated. Holds only fixed texts and error texts, never a link or anything from one.
//
// Appends "[SECONDS] MESSAGE\n" in one write, so the lines of tasks and processes that log at
// once stay whole. Every failure (folder, file, write) is swallowed.
void append_deep_link_log(const Context& context, std::string_view message);

}  // namespace torlu
