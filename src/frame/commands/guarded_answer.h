#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "frame/commands/invocation.h"

namespace torlu::commands {

// Runs `work` for its answer; when it throws, answers `failure_text` instead, so every page
// call still gets exactly one answer.
template <typename Work>
CommandAnswer answer_or(std::string_view failure_text, Work&& work) noexcept {
    try {
        return work();
    } catch (...) {
        return std::unexpected(std::string(failure_text));
    }
}

}  // namespace torlu::commands
