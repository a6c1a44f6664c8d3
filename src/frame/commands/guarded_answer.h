#pragma once

#include <concepts>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "frame/commands/invocation.h"
#include "records/json_form.h"

namespace torlu::commands {

// Added to the failure text when the work ran out of memory.
inline constexpr std::string_view kNotEnoughMemoryReason = "not enough memory";
// The answer when memory ran out even for the failure text: short enough for the text to be kept
// within the string itself, asking for no memory.
inline constexpr std::string_view kOutOfMemoryAnswer = "out of memory";

// The failure answer: the text `failure_text` gives, with the reason where memory ran out.
template <std::invocable FailureText>
CommandAnswer failure_answer(FailureText&& failure_text, bool memory_ran_out) noexcept {
    try {
        std::string text = failure_text();
        if (memory_ran_out) {
            text += ": ";
            text += kNotEnoughMemoryReason;
        }
        return std::unexpected(std::move(text));
    } catch (...) {
        return std::unexpected(std::string(kOutOfMemoryAnswer));
    }
}

// Runs `work` for its answer; when it throws, answers the text `failure_text` gives instead (made
// only then), so every page call still gets exactly one answer.
template <std::invocable FailureText, typename Work>
CommandAnswer answer_or(FailureText&& failure_text, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return failure_answer(failure_text, true);
    } catch (...) {
        return failure_answer(failure_text, false);
    }
}

template <typename Work>
CommandAnswer answer_or(std::string_view failure_text, Work&& work) noexcept {
    return answer_or([failure_text] { return std::string(failure_text); },
                     std::forward<Work>(work));
}

// The answer of a change that is made by now: `record` in its JSON form, or, where memory runs
// short for that, `made_text`, which says the change was made. The text is made before the
// change, while memory is there, so that answering with it asks for none.
template <typename Record>
CommandAnswer shown_or_said_made(const Record& record, std::string& made_text) noexcept {
    try {
        return to_ordered_json(record);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::move(made_text));
    }
}

}  // namespace torlu::commands
