#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "frame/commands/invocation.h"
#include "privacy/views/privacy_views.h"
#include "records/user_settings.h"
#include "records/work_memory_views.h"
#include "records/work_thread.h"

namespace torlu::commands {

// A body's value in the JSON form the page receives: flags, integers and texts as themselves,
// records in their declaration-order form, lists as arrays.
inline OrderedJson answer_json(bool value) {
    return value;
}
inline OrderedJson answer_json(std::int64_t value) {
    return value;
}
inline OrderedJson answer_json(const std::string& value) {
    return value;
}
inline OrderedJson answer_json(const UserSettings& value) {
    return user_settings_to_json(value);
}
inline OrderedJson answer_json(const WorkThread& value) {
    return work_thread_to_json(value);
}
inline OrderedJson answer_json(const ThreadDetail& value) {
    return thread_detail_to_json(value);
}
inline OrderedJson answer_json(const RestoreResult& value) {
    return restore_result_to_json(value);
}
inline OrderedJson answer_json(const DailyBrief& value) {
    return daily_brief_to_json(value);
}
inline OrderedJson answer_json(const TimelineSnapshot& value) {
    return timeline_snapshot_to_json(value);
}
inline OrderedJson answer_json(const CollectorHealth& value) {
    return collector_health_to_json(value);
}
inline OrderedJson answer_json(const VaultPolicy& value) {
    return vault_policy_to_json(value);
}
inline OrderedJson answer_json(const PrivacyStats& value) {
    return privacy_stats_to_json(value);
}
inline OrderedJson answer_json(const CapturePrimitive& value) {
    return capture_primitive_to_json(value);
}
template <typename T>
OrderedJson answer_json(const std::vector<T>& values) {
    OrderedJson list = OrderedJson::array();
    for (const auto& value : values) {
        list.push_back(answer_json(value));
    }
    return list;
}

// A body's result as the answer to the page: its value, or its error text unchanged; nothing
// answers null.
template <typename T>
CommandAnswer to_answer(const T& value) {
    return answer_json(value);
}

template <typename T>
CommandAnswer to_answer(const std::expected<T, std::string>& outcome) {
    if (!outcome) {
        return std::unexpected(outcome.error());
    }
    if constexpr (std::is_void_v<T>) {
        return OrderedJson(nullptr);
    } else {
        return answer_json(*outcome);
    }
}

}  // namespace torlu::commands
