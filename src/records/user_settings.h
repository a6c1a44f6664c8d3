#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/json_decode.h"
#include "records/record_json.h"

namespace torlu {

// The single settings row, as the pages read it and send it back whole.
struct UserSettings {
    bool onboardingCompleted = false;
    std::int64_t capturePausedUntil = 0;
    std::vector<std::string> watchedFolders;
    std::vector<std::string> blockedApps;
    std::vector<std::string> blockedDomains;
    double briefThreshold = 65.0;
    std::string syncMode = "local_only";
    bool zeroKnowledgeBackup = false;
    std::string accountEmail;
    std::string tenantId;
    std::string deviceName;
    std::int64_t updatedAt = 0;

    bool operator==(const UserSettings&) const = default;
};
TORLU_DECLARE_RECORD_JSON(UserSettings)

json_decode::Result<UserSettings> visit_user_settings_map(const OrderedJson& object);
json_decode::Result<UserSettings> visit_user_settings_seq(const OrderedJson& array);
// An object or a 12-element array; anything else expects "struct UserSettings".
json_decode::Result<UserSettings> decode_user_settings(const OrderedJson& value);

}  // namespace torlu
