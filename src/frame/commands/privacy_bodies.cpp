// The privacy and collector commands, answered by the privacy module in their JSON forms.
#include "frame/commands/command_bodies.h"
#include "frame/startup/tray_icons.h"
#include "privacy/health/collector_health.h"
#include "privacy/stats/privacy_stats.h"
#include "privacy/vault/capture_primitives.h"
#include "privacy/vault/policy_switches.h"
#include "privacy/vault/vault_patch.h"
#include "privacy/vault/vault_policy.h"

namespace torlu::bodies {

// On failure the module's error text is moved out unchanged, so the page sees the privacy module's
// own wording; only a value goes through collector_health_to_json.
Outcome<OrderedJson> get_collector_health(Context& context) {
    auto health = privacy::get_collector_health(context);
    if (!health) {
        return std::unexpected(std::move(health.error()));
    }
    return collector_health_to_json(*health);
}

// The module's answer here is not checked for an error: it goes straight to its JSON form.
Outcome<OrderedJson> get_vault_policy(Context& context) {
    return vault_policy_to_json(privacy::get_vault_policy(context));
}

// The Private Shield switch relabels the tray with the same icons the tray started with.
Outcome<OrderedJson> update_vault_policy(Context& context, const OrderedJson& patch) {
    // The patch is handed on exactly as the page sent it, and the tray icon function is passed by
    // pointer for the module to call. A refusal's text reaches the page unchanged; an accepted
    // patch answers the resulting policy in full, not just the changed fields.
    auto vault = privacy::update_vault_policy(context, patch, &tray_icon_png_for_state);
    if (!vault) {
        return std::unexpected(std::move(vault.error()));
    }
    return vault_policy_to_json(*vault);
}

// No JSON form: the module's empty outcome, or its error text, is the answer.
Outcome<void> update_gate_policy(Context& context, const policy::GatePolicy& policies) {
    return privacy::update_gate_policy(context, policies);
}

Outcome<OrderedJson> get_capture_primitives(Context& context) {
    return capture_primitives_to_json(privacy::get_capture_primitives(context));
}

Outcome<void> toggle_capture_primitive(Context& context, const std::string& id, bool enabled) {
    return privacy::toggle_capture_primitive(context, id, enabled);
}

// Answers the bool the module returns, which the page receives as the preference's value.
Outcome<bool> set_morning_report_pref(Context& context, bool enabled) {
    return privacy::set_morning_report_pref(context, enabled);
}

// Same shape as collector health: error text passed through, value converted with
// privacy_stats_to_json.
Outcome<OrderedJson> get_privacy_stats(Context& context) {
    auto stats = privacy::get_privacy_stats(context);
    if (!stats) {
        return std::unexpected(std::move(stats.error()));
    }
    return privacy_stats_to_json(*stats);
}

}  // namespace torlu::bodies
