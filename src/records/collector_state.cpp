#include "records/collector_state.h"

#include <string>

#include "records/json.h"

namespace torlu {

NLOHMANN_JSON_SERIALIZE_ENUM(CollectorState, {
                                                 {CollectorState::live, "live"},
                                                 {CollectorState::paused, "paused"},
                                                 {CollectorState::shield, "shield"},
                                             })

std::string_view collector_state_text(CollectorState state) {
    // The texts outlive the call: they are the table's own.
    static const Json texts[] = {CollectorState::live, CollectorState::paused,
                                 CollectorState::shield};
    return texts[static_cast<int>(state)].get_ref<const std::string&>();
}

std::optional<CollectorState> collector_state_named(std::string_view text) {
    const Json value = std::string(text);
    // The mapping reads an unknown text as its first state: only a text that maps back is one.
    const auto state = value.get<CollectorState>();
    if (Json(state) != value) {
        return std::nullopt;
    }
    return state;
}

}  // namespace torlu
