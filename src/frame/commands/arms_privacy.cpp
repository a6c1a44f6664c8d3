/*
 * Collector control and privacy arms. Pause and collector-state changes go to the privacy module
 * along with `tray_icon_png_for_state`, the function it uses for the tray icon. The morning-report
 * read goes straight to the policy file. The other arms wrap a body through `call_with` or
 * `to_answer`.
 */
#include "frame/commands/arms.h"
#include "frame/commands/call_with.h"
#include "frame/commands/command_bodies.h"
#include "frame/startup/tray_icons.h"
#include "privacy/collector_state.h"
#include "policy/policy_file.h"

namespace torlu::commands::arms {

CommandAnswer set_capture_paused(const Call& call) {
    return call_with(
        call.args,
        [&](std::int64_t minutes) {
            // `minutes` must be an integral JSON number within the signed 64-bit range; 1.5 or 1e3
            // is refused before this runs.
            return privacy::set_capture_paused(call.context, minutes, &tray_icon_png_for_state);
        },
        arg::Integer{"minutes"});
}

CommandAnswer set_collector_state(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& state) {
            return privacy::set_collector_state(call.context, state, &tray_icon_png_for_state);
        },
        arg::Text{"state"});
}

// Read without the policy lock: a reader that meets a half-written file gets the defaults.
CommandAnswer get_morning_report_pref(const Call& call) {
    // There is no error path here: whatever `load_policy` returns, defaults included, becomes the
    // flag in the answer.
    return OrderedJson(policy::load_policy(call.context.env).morning_report_enabled);
}

CommandAnswer set_morning_report_pref(const Call& call) {
    return call_with(
        call.args,
        [&](bool enabled) { return bodies::set_morning_report_pref(call.context, enabled); },
        arg::Flag{"enabled"});
}

CommandAnswer get_collector_health(const Call& call) {
    return to_answer(bodies::get_collector_health(call.context));
}

CommandAnswer get_vault_policy(const Call& call) {
    return to_answer(bodies::get_vault_policy(call.context));
}

CommandAnswer update_vault_policy(const Call& call) {
    return call_with(
        call.args,
        [&](const OrderedJson& patch) { return bodies::update_vault_policy(call.context, patch); },
        arg::Value{"patch"});
}

CommandAnswer update_gate_policy(const Call& call) {
    return call_with(
        call.args,
        [&](const policy::GatePolicy& policies) {
            // `policies` has already been decoded by `decode_gate_policy`; a shape error is
            // answered before the body runs.
            return bodies::update_gate_policy(call.context, policies);
        },
        arg::Gates{"policies"});
}

CommandAnswer get_capture_primitives(const Call& call) {
    return to_answer(bodies::get_capture_primitives(call.context));
}

CommandAnswer toggle_capture_primitive(const Call& call) {
    return call_with(
        call.args,
        [&](const auto& id, bool enabled) {
            // `id` is read before `enabled`, so a call missing both reports `id`.
            return bodies::toggle_capture_primitive(call.context, id, enabled);
        },
        arg::Text{"id"}, arg::Flag{"enabled"});
}

CommandAnswer get_privacy_stats(const Call& call) {
    return to_answer(bodies::get_privacy_stats(call.context));
}

}  // namespace torlu::commands::arms
