#include "privacy/vault/vault_patch.h"

#include <new>

#include "platform/path_text.h"
#include "privacy/kept_collector_state.h"
#include "privacy/owed_collector_state.h"
#include "privacy/vault/vault_policy.h"
#include "records/json.h"
#include "records/json_decode.h"

namespace torlu::privacy {
namespace {

const OrderedJson* member(const OrderedJson& patch, const char* key) {
    const auto found = patch.find(key);
    return found == patch.end() ? nullptr : &*found;
}

// The whole list or nothing: a half-applied list would silently drop the user's rules.
std::optional<std::vector<policy::ExclusionRule>> decode_exclusions(const OrderedJson& value) {
    if (!value.is_array()) {
        return std::nullopt;
    }
    std::vector<policy::ExclusionRule> rules;
    for (const auto& element : value) {
        auto rule = policy::decode_exclusion_rule(element);
        if (!rule) {
            return std::nullopt;
        }
        rules.push_back(std::move(*rule));
    }
    return rules;
}

// Values no real policy holds are refused whole rather than stored: a few of them would grow the
// file past what it can be read back at.
std::expected<void, std::string> check_value_sizes(const OrderedJson& patch) {
    if (!patch.is_object()) {
        return {};
    }
    if (const auto* value = member(patch, "globalHotkey"); value && value->is_string()) {
        if (auto fits = policy::check_policy_value(
                "globalHotkey", value->get_ref<const std::string&>(), policy::kMaxPolicyTextBytes);
            !fits) {
            return fits;
        }
    }
    const auto* exclusions = member(patch, "exclusions");
    const auto rules = exclusions ? decode_exclusions(*exclusions) : std::nullopt;
    for (const auto& rule : rules.value_or(std::vector<policy::ExclusionRule>{})) {
        for (auto fits :
             {policy::check_policy_value("id", rule.id, policy::kMaxPolicyIdBytes),
              policy::check_policy_value("label", rule.label, policy::kMaxPolicyTextBytes),
              policy::check_policy_value("policy", rule.policy, policy::kMaxPolicyTextBytes)}) {
            if (!fits) {
                return fits;
            }
        }
    }
    return {};
}

// Whether the patch sets the Private Shield's switch, the one part of it that chooses the
// collector's state.
bool carries_shield_switch(const OrderedJson& patch) {
    if (!patch.is_object()) {
        return false;
    }
    const auto* value = member(patch, "privateShield");
    return value != nullptr && value->is_boolean();
}

}  // namespace

std::optional<bool> apply_vault_patch(policy::PolicyFile& policy, const OrderedJson& patch) {
    if (!patch.is_object()) {
        return std::nullopt;
    }
    std::optional<bool> shield;
    if (carries_shield_switch(patch)) {
        shield = member(patch, "privateShield")->get<bool>();
        policy.collector_state = *shield ? CollectorState::shield : CollectorState::live;
    }
    // Only a whole number that fits the field; anything else (negative, fractional, too large)
    // is ignored rather than stored as something the user did not ask for.
    if (const auto* value = member(patch, "retentionDays")) {
        if (auto days = json_decode::read_u32(*value)) {
            policy.retention_days = *days;
        }
    }
    if (const auto* value = member(patch, "cloudSyncEnabled"); value && value->is_boolean()) {
        policy.cloud_sync_enabled = value->get<bool>();
    }
    if (const auto* value = member(patch, "globalHotkey"); value && value->is_string()) {
        policy.global_hotkey = value->get<std::string>();
    }
    if (const auto* value = member(patch, "launchAtLogin"); value && value->is_boolean()) {
        policy.launch_at_login = value->get<bool>();
    }
    if (const auto* value = member(patch, "exclusions")) {
        if (auto rules = decode_exclusions(*value)) {
            policy.exclusions = std::move(*rules);
        }
    }
    return shield;
}

std::string left_for_want_of_memory(const platform::Environment& env) {
    return policy::policy_refusal(env, "could not be changed: not enough memory");
}

std::string saved_but_not_shown(const platform::Environment& env) {
    return "the change was saved in the collector policy file " +
           platform::path_to_utf8(policy::policy_path(env)) +
           ", but not enough memory was left to show it";
}

std::expected<VaultPolicy, std::string> update_vault_policy(Context& context,
                                                            const OrderedJson& patch,
                                                            TrayIconLookup icons) {
    // The answer says what became of the file however far the change got before memory ran out:
    // kept as it was, or saved. Both texts are made first, while memory is there, so that
    // answering with either asks for none.
    std::string left_as_it_is;
    std::string saved_not_shown;
    std::expected<policy::PolicyFile, std::string> saved;
    // The collector's state, when the patch set the Private Shield switch.
    std::optional<CollectorState> shield_state;
    // Why the database did not open for the switch's rows, which then follow the file later.
    std::optional<std::string> unopened;
    try {
        left_as_it_is = left_for_want_of_memory(context.env);
        saved_not_shown = saved_but_not_shown(context.env);
        if (auto fits = check_value_sizes(patch); !fits) {
            return std::unexpected(fits.error());
        }
        // The Private Shield goes into the same change, its database rows with it: a second
        // change could be refused (memory short for reading the file again, say) after the first
        // was saved.
        const policy::StepEdit edit = [&](policy::PolicyFile& file) -> policy::StepResult {
            const auto shield = apply_vault_patch(file, patch);
            if (!shield) {
                return nullptr;
            }
            shield_state = *shield ? CollectorState::shield : CollectorState::live;
            return collector_state_step(context, *shield_state,
                                        paused_until_for_state(*shield_state), unopened);
        };
        // Only the Shield's switch chooses the state; any other change keeps it, in a file made
        // anew too.
        saved = carries_shield_switch(patch)
                    ? policy::change_policy_with_step(context.state, context.env, edit)
                    : change_policy_with_step_keeping_state(context, edit);
    } catch (const std::bad_alloc&) {
        if (left_as_it_is.empty()) {
            // Short already for the text: made now, in the room the shortage gave back.
            left_as_it_is = left_for_want_of_memory(context.env);
        }
        return std::unexpected(std::move(left_as_it_is));
    }
    if (shield_state && saved) {
        note_collector_state_change(context.state, *shield_state,
                                    paused_until_for_state(*shield_state), unopened.has_value());
    }
    if (shield_state && (!saved || unopened)) {
        context.state.collector_rows_unsure = true;
    }
    if (!saved) {
        return std::unexpected(std::move(saved.error()));
    }
    try {
        if (shield_state) {
            announce_collector_state(context, *shield_state, icons);
        }
        if (shield_state && unopened) {
            return std::unexpected(saved_in_policy_only(context, *shield_state, *unopened));
        }
        // What was saved, not the file read again: the answer is the change as made.
        return build_vault_policy(*saved, vault_surroundings(context));
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::move(saved_not_shown));
    }
}

}  // namespace torlu::privacy
