#pragma once

#include <optional>
#include <string>

#include "records/collector_state.h"

namespace torlu::policy {

// The collector state as the policy file holds it. The application writes only the three states,
// but the file's format allows any text: another text reads as live everywhere and is kept as it
// stands, so that a rewrite of the file and the health card pass it on unchanged until a state is
// chosen.
class FileCollectorState {
  public:
    FileCollectorState(CollectorState state = CollectorState::live) : state_(state) {}
    static FileCollectorState from_text(std::string text);

    CollectorState state() const { return state_; }
    // The text the file holds, or will hold when written.
    std::string text() const;

    bool operator==(const FileCollectorState&) const = default;
    bool operator==(CollectorState state) const { return state_ == state; }

  private:
    CollectorState state_;
    std::optional<std::string> other_text_;
};

}  // namespace torlu::policy
