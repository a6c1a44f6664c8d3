/*
 * Declares the plain data records handed to the views, each defaulting to zero, false or empty
 * text so that a record filled in part never holds an unset value.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "records/record_json.h"

// View records of the collector, the privacy vault and the capture sources, each with its JSON
// form declared beside it.
namespace torlu {

struct CollectorHealth {
    std::string state;
    double cpuPct = 0.0;
    double ramMb = 0.0;
    double sqliteMb = 0.0;
    std::int64_t eventsCount = 0;
    std::string machineName;
    std::string version;
    std::uint32_t pid = 0;
    bool isActive = false;
    bool isPaused = false;
    std::int64_t pausedUntil = 0;
    std::int64_t lastHeartbeatUtc = 0;
    std::string dbPath;
    std::int64_t dbSizeKb = 0;
    std::uint64_t openBriefCount = 0;
    std::uint64_t weeklyCount = 0;
    std::int64_t totalEvents = 0;
};
TORLU_DECLARE_RECORD_JSON(CollectorHealth)

struct VaultPolicy {
    bool privateShield = false;
    // A vault patch stores this only from a whole number that fits 32 bits; any other value leaves
    // it as it was.
    std::uint32_t retentionDays = 0;
    bool cloudSyncEnabled = false;
    // build_vault_policy sets this to three when sync secrets exist or cloud sync is on, and to
    // two otherwise.
    std::uint64_t connectedMcpCount = 0;
    double sqliteMb = 0.0;
    // build_vault_policy always sets this true.
    bool dpapiBound = false;
    std::vector<std::string> redactionChecks;
    // Carries the current wordings of each rule's policy, which may differ from what the file
    // stores.
    std::vector<policy::ExclusionRule> exclusions;
    std::string globalHotkey;
    bool launchAtLogin = false;
    bool chromeMv3Paired = false;
};
TORLU_DECLARE_RECORD_JSON(VaultPolicy)

struct PrivacyReasonCount {
    std::string reason;
    std::string label;
    std::int64_t droppedCount = 0;
    std::int64_t lastEventUtc = 0;
};
TORLU_DECLARE_RECORD_JSON(PrivacyReasonCount)

struct PrivacyStats {
    // The sum of the dropped counts of the rows, as build_privacy_audit_rows adds them up.
    std::int64_t totalBlocked = 0;
    // One row per reason code in the order given, codes with no counters included at zero.
    std::vector<PrivacyReasonCount> reasons;
    std::vector<std::string> blockedApps;
    std::vector<std::string> blockedDomains;
};
TORLU_DECLARE_RECORD_JSON(PrivacyStats)

struct CapturePrimitive {
    std::string id;
    std::string title;
    std::string subtitle;
    // Always false for visual_fallback; otherwise the stored switch or, when none is stored, the
    // catalogue default.
    bool enabled = false;
    bool recommendedOff = false;
};
TORLU_DECLARE_RECORD_JSON(CapturePrimitive)

}  // namespace torlu
