/*
 * Wraps three single-field edits of the collector policy; each hands a lambda to change, which
 * runs it through change_policy_keeping_state and reduces the result to success or its error text.
 */
#include "privacy/vault/policy_switches.h"

#include "privacy/kept_collector_state.h"

namespace torlu::privacy {
namespace {

// None of these switches touches the collector's state, which a file made anew keeps.
std::expected<void, std::string> change(Context& context,
                                        const std::function<void(policy::PolicyFile&)>& edit) {
    auto saved = change_policy_keeping_state(context, edit);
    if (!saved) {
        return std::unexpected(saved.error());
    }
    return {};
}

}  // namespace

std::expected<void, std::string> update_gate_policy(Context& context,
                                                    const policy::GatePolicy& policies) {
    return change(context, [&](policy::PolicyFile& file) { file.gate_policies = policies; });
}

std::expected<bool, std::string> set_morning_report_pref(Context& context, bool enabled) {
    auto saved =
        change(context, [&](policy::PolicyFile& file) { file.morning_report_enabled = enabled; });
    if (!saved) {
        return std::unexpected(saved.error());
    }
    // Answers the value that was asked for rather than one read back, since reaching here means
    // the save succeeded.
    return enabled;
}

std::expected<void, std::string> toggle_capture_primitive(Context& context, const std::string& id,
                                                          bool enabled) {
    // The id's length is checked before any load or save, so an oversized id fails with nothing
    // written.
    if (auto fits = policy::check_policy_value("id", id, policy::kMaxPolicyIdBytes); !fits) {
        return fits;
    }
    return change(context, [&](policy::PolicyFile& file) {
        // operator[] inserts an absent id, so ids outside the catalogue are stored as well;
        // visual_fallback is forced to false whatever was asked.
        file.primitives[id] = id == "visual_fallback" ? false : enabled;
    });
}

}  // namespace torlu::privacy
