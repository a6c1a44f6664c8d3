// Reading and writing the policy records in their JSON forms.
#include <array>
#include <new>

#include "platform/memory_reserve.h"
#include "policy/policy_file.h"
#include "records/json_form.h"
#include "records/strict_json.h"

namespace torlu::policy {
namespace {

using json_decode::Result;

// Decodes a record given as an object (every listed key required, other keys skipped, a listed
// key repeated is an error) or as an array of exactly its values in key order.
template <typename Record, std::size_t N>
struct RecordShape {
    const char* name;  // "GatePolicy"
    std::array<const char*, N> keys;
    // Decodes the value of field `index` into the record; empty text means success.
    std::string (*decode_field)(std::size_t index, const OrderedJson& value, Record& record);
    // Fields that may be left out of the object form, with the record's default kept.
    std::array<bool, N> optional{};
};

template <typename Record, std::size_t N>
Result<Record> decode_record(const RecordShape<Record, N>& shape, const OrderedJson& value,
                             Record record = {}) {
    if (value.is_object()) {
        std::array<bool, N> seen{};
        for (const auto& [key, member] : object_entries(value)) {
            for (std::size_t i = 0; i < N; ++i) {
                if (key != shape.keys[i]) {
                    continue;
                }
                if (seen[i]) {
                    return std::unexpected(json_decode::duplicate_field(key));
                }
                if (auto error = shape.decode_field(i, member, record); !error.empty()) {
                    return std::unexpected(error);
                }
                seen[i] = true;
                break;
            }
        }
        for (std::size_t i = 0; i < N; ++i) {
            if (!seen[i] && !shape.optional[i]) {
                return std::unexpected(json_decode::missing_field(shape.keys[i]));
            }
        }
        return record;
    }
    if (value.is_array()) {
        for (std::size_t i = 0; i < N; ++i) {
            if (i >= value.size()) {
                return std::unexpected(
                    json_decode::invalid_length(i, "struct " + std::string(shape.name) + " with " +
                                                       std::to_string(N) + " elements"));
            }
            if (auto error = shape.decode_field(i, value[i], record); !error.empty()) {
                return std::unexpected(error);
            }
        }
        if (value.size() > N) {
            return std::unexpected(
                json_decode::invalid_length(value.size(), "fewer elements in array"));
        }
        return record;
    }
    return std::unexpected(json_decode::invalid_type(value, "struct " + std::string(shape.name)));
}

template <typename T>
std::string store(Result<T> decoded, T& field) {
    if (!decoded) {
        return decoded.error();
    }
    field = std::move(*decoded);
    return {};
}

// Any text: the state it names, or another text kept as it stands.
Result<FileCollectorState> read_collector_state(const OrderedJson& value) {
    auto text = json_decode::read_string(value);
    if (!text) {
        return std::unexpected(text.error());
    }
    return FileCollectorState::from_text(std::move(*text));
}

std::string decode_gate_field(std::size_t index, const OrderedJson& value, GatePolicy& gates) {
    bool* fields[] = {&gates.requireApprovalExternal, &gates.shareActiveThreadOnly,
                      &gates.autoRedactSecrets};
    return store(json_decode::read_bool(value), *fields[index]);
}

std::string decode_rule_field(std::size_t index, const OrderedJson& value, ExclusionRule& rule) {
    switch (index) {
        case 0:
            return store(json_decode::read_string(value), rule.id);
        case 1:
            return store(json_decode::read_string(value), rule.label);
        case 2:
            return store(json_decode::read_string(value), rule.policy);
        default:
            return store(json_decode::read_bool(value), rule.removable);
    }
}

const RecordShape<GatePolicy, 3> kGateShape{
    "GatePolicy",
    {"requireApprovalExternal", "shareActiveThreadOnly", "autoRedactSecrets"},
    decode_gate_field};

const RecordShape<ExclusionRule, 4> kRuleShape{
    "ExclusionRule", {"id", "label", "policy", "removable"}, decode_rule_field};

// A map of capture-source ids to switches; a repeated id keeps its last value.
Result<std::map<std::string, bool>> decode_primitives(const OrderedJson& value) {
    if (!value.is_object()) {
        return std::unexpected(json_decode::invalid_type(value, "a map"));
    }
    std::map<std::string, bool> primitives;
    for (const auto& [id, enabled] : object_entries(value)) {
        auto flag = json_decode::read_bool(enabled);
        if (!flag) {
            return std::unexpected(flag.error());
        }
        primitives[id] = *flag;
    }
    return primitives;
}

Result<std::vector<ExclusionRule>> decode_exclusions(const OrderedJson& value) {
    if (!value.is_array()) {
        return std::unexpected(json_decode::invalid_type(value, "a sequence"));
    }
    std::vector<ExclusionRule> rules;
    for (const auto& element : value) {
        auto rule = decode_exclusion_rule(element);
        if (!rule) {
            // A file may hold thousands of rules: the one at fault is named, counting from 1.
            return std::unexpected("rule " + std::to_string(rules.size() + 1) + ": " +
                                   rule.error());
        }
        rules.push_back(std::move(*rule));
    }
    return rules;
}

constexpr std::array<const char*, 9> kPolicyKeys = {
    "collector_state", "cloud_sync_enabled", "retention_days",
    "global_hotkey",   "launch_at_login",    "morning_report_enabled",
    "primitives",      "gate_policies",      "exclusions"};

std::string decode_policy_value(std::size_t index, const OrderedJson& value, PolicyFile& policy) {
    using namespace json_decode;
    switch (index) {
        case 0:
            return store(read_collector_state(value), policy.collector_state);
        case 1:
            return store(read_bool(value), policy.cloud_sync_enabled);
        case 2:
            return store(read_u32(value), policy.retention_days);
        case 3:
            return store(read_string(value), policy.global_hotkey);
        case 4:
            return store(read_bool(value), policy.launch_at_login);
        case 5:
            return store(read_bool(value), policy.morning_report_enabled);
        case 6:
            return store(decode_primitives(value), policy.primitives);
        case 7:
            return store(decode_gate_policy(value), policy.gate_policies);
        default:
            return store(decode_exclusions(value), policy.exclusions);
    }
}

// The reader's message says which member of the file is at fault, so its user can mend it.
std::string decode_policy_field(std::size_t index, const OrderedJson& value, PolicyFile& policy) {
    std::string error = decode_policy_value(index, value, policy);
    return error.empty() ? error : "`" + std::string(kPolicyKeys[index]) + "`: " + error;
}

const RecordShape<PolicyFile, 9> kPolicyShape{
    "PolicyFile",
    kPolicyKeys,
    decode_policy_field,
    {false, false, false, false, false, true, false, false, false}};

}  // namespace

json_decode::Result<GatePolicy> decode_gate_policy(const OrderedJson& value) {
    return decode_record(kGateShape, value);
}

json_decode::Result<ExclusionRule> decode_exclusion_rule(const OrderedJson& value) {
    return decode_record(kRuleShape, value);
}

std::string policy_to_text(const PolicyFile& policy) {
    OrderedJson out = OrderedJson::object();
    out["collector_state"] = policy.collector_state.text();
    out["cloud_sync_enabled"] = policy.cloud_sync_enabled;
    out["retention_days"] = policy.retention_days;
    out["global_hotkey"] = policy.global_hotkey;
    out["launch_at_login"] = policy.launch_at_login;
    out["morning_report_enabled"] = policy.morning_report_enabled;
    OrderedJson primitives = OrderedJson::object();
    for (const auto& [id, enabled] : policy.primitives) {
        primitives[id] = enabled;
    }
    out["primitives"] = std::move(primitives);
    out["gate_policies"] = to_ordered_json(policy.gate_policies);
    out["exclusions"] = to_ordered_json(policy.exclusions);
    return to_pretty_text(out);
}

json_decode::Result<PolicyFile> parse_policy_text(std::string_view text) {
    auto parsed = parse_strict_json(text);
    if (!parsed) {
        return std::unexpected(parsed.error());
    }
    // The file's Morning Report switch defaults to on when the key is absent.
    PolicyFile start;
    start.morning_report_enabled = true;
    // The values are copied out as they are read, and memory may run out there too.
    try {
        return decode_record(kPolicyShape, parsed->json(), start);
    } catch (const std::bad_alloc&) {
        platform::retake_memory_reserve();
        return std::unexpected(std::string(kNotEnoughMemoryText));
    }
}

}  // namespace torlu::policy
