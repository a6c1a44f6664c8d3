#pragma once

#include <optional>
#include <string_view>

namespace torlu {

// What the collector is asked to do: record, stand by, or record with Private Shield on. Its
// texts ("live", "paused", "shield") are written only where it leaves the program: the policy
// file, the `sync_state` row and the pages' events.
enum class CollectorState { live, paused, shield };

std::string_view collector_state_text(CollectorState state);

// The state a text names, compared exactly (case and length); nothing for any other text.
std::optional<CollectorState> collector_state_named(std::string_view text);

}  // namespace torlu
