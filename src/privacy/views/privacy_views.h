#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "policy/policy_file.h"
#include "records/json.h"

// View records of the collector, the privacy vault and the capture sources. Each is written
// once as a command result: compact JSON, keys in declaration order, every key present,
// non-finite floats as null.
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

struct VaultPolicy {
    bool privateShield = false;
    std::uint32_t retentionDays = 0;
    bool cloudSyncEnabled = false;
    std::uint64_t connectedMcpCount = 0;
    double sqliteMb = 0.0;
    bool dpapiBound = false;
    std::vector<std::string> redactionChecks;
    std::vector<policy::ExclusionRule> exclusions;
    std::string globalHotkey;
    bool launchAtLogin = false;
    bool chromeMv3Paired = false;
};

struct PrivacyReasonCount {
    std::string reason;
    std::string label;
    std::int64_t droppedCount = 0;
    std::int64_t lastEventUtc = 0;
};

struct PrivacyStats {
    std::int64_t totalBlocked = 0;
    std::vector<PrivacyReasonCount> reasons;
    std::vector<std::string> blockedApps;
    std::vector<std::string> blockedDomains;
};

struct CapturePrimitive {
    std::string id;
    std::string title;
    std::string subtitle;
    bool enabled = false;
    bool recommendedOff = false;
};

// JSON values in declaration order, for the command table's answers.
OrderedJson collector_health_to_json(const CollectorHealth& health);
OrderedJson vault_policy_to_json(const VaultPolicy& vault);
OrderedJson privacy_reason_count_to_json(const PrivacyReasonCount& count);
OrderedJson privacy_stats_to_json(const PrivacyStats& stats);
OrderedJson capture_primitive_to_json(const CapturePrimitive& primitive);
// The answer of `get_capture_primitives`: an array in catalogue order.
OrderedJson capture_primitives_to_json(const std::vector<CapturePrimitive>& primitives);

// The same forms appended as compact text. The whole-result writers take the record over.
void serialize_collector_health(CollectorHealth health, std::string& out);
void serialize_vault_policy(VaultPolicy vault, std::string& out);
void serialize_privacy_stats(PrivacyStats stats, std::string& out);
void serialize_privacy_reason_count(const PrivacyReasonCount& count, std::string& out);
void serialize_capture_primitive(const CapturePrimitive& primitive, std::string& out);
void serialize_capture_primitives(const std::vector<CapturePrimitive>& primitives,
                                  std::string& out);

}  // namespace torlu
