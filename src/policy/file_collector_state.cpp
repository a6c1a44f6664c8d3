/*
 * Maps the policy file's text to a collector state; text that names no state reads as live and is
 * kept, so text() gives it back unchanged.
 */
#include "policy/file_collector_state.h"

#include <utility>

namespace torlu::policy {

FileCollectorState FileCollectorState::from_text(std::string text) {
    if (const auto state = collector_state_named(text)) {
        return FileCollectorState(*state);
    }
    FileCollectorState other(CollectorState::live);
    other.other_text_ = std::move(text);
    return other;
}

std::string FileCollectorState::text() const {
    return other_text_ ? *other_text_ : std::string(collector_state_text(state_));
}

}  // namespace torlu::policy
