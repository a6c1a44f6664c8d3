#include "privacy/views/privacy_views.h"

#include "records/view_json.h"

namespace torlu {

using views::float_value;
using views::list_value;
using views::text_list;

OrderedJson collector_health_to_json(const CollectorHealth& health) {
    OrderedJson out = OrderedJson::object();
    out["state"] = health.state;
    out["cpuPct"] = float_value(health.cpuPct);
    out["ramMb"] = float_value(health.ramMb);
    out["sqliteMb"] = float_value(health.sqliteMb);
    out["eventsCount"] = health.eventsCount;
    out["machineName"] = health.machineName;
    out["version"] = health.version;
    out["pid"] = health.pid;
    out["isActive"] = health.isActive;
    out["isPaused"] = health.isPaused;
    out["pausedUntil"] = health.pausedUntil;
    out["lastHeartbeatUtc"] = health.lastHeartbeatUtc;
    out["dbPath"] = health.dbPath;
    out["dbSizeKb"] = health.dbSizeKb;
    out["openBriefCount"] = health.openBriefCount;
    out["weeklyCount"] = health.weeklyCount;
    out["totalEvents"] = health.totalEvents;
    return out;
}

OrderedJson vault_policy_to_json(const VaultPolicy& vault) {
    OrderedJson out = OrderedJson::object();
    out["privateShield"] = vault.privateShield;
    out["retentionDays"] = vault.retentionDays;
    out["cloudSyncEnabled"] = vault.cloudSyncEnabled;
    out["connectedMcpCount"] = vault.connectedMcpCount;
    out["sqliteMb"] = float_value(vault.sqliteMb);
    out["dpapiBound"] = vault.dpapiBound;
    out["redactionChecks"] = text_list(vault.redactionChecks);
    out["exclusions"] = list_value(vault.exclusions, policy::exclusion_rule_to_json);
    out["globalHotkey"] = vault.globalHotkey;
    out["launchAtLogin"] = vault.launchAtLogin;
    out["chromeMv3Paired"] = vault.chromeMv3Paired;
    return out;
}

OrderedJson privacy_reason_count_to_json(const PrivacyReasonCount& count) {
    OrderedJson out = OrderedJson::object();
    out["reason"] = count.reason;
    out["label"] = count.label;
    out["droppedCount"] = count.droppedCount;
    out["lastEventUtc"] = count.lastEventUtc;
    return out;
}

OrderedJson privacy_stats_to_json(const PrivacyStats& stats) {
    OrderedJson out = OrderedJson::object();
    out["totalBlocked"] = stats.totalBlocked;
    out["reasons"] = list_value(stats.reasons, privacy_reason_count_to_json);
    out["blockedApps"] = text_list(stats.blockedApps);
    out["blockedDomains"] = text_list(stats.blockedDomains);
    return out;
}

OrderedJson capture_primitive_to_json(const CapturePrimitive& primitive) {
    OrderedJson out = OrderedJson::object();
    out["id"] = primitive.id;
    out["title"] = primitive.title;
    out["subtitle"] = primitive.subtitle;
    out["enabled"] = primitive.enabled;
    out["recommendedOff"] = primitive.recommendedOff;
    return out;
}

OrderedJson capture_primitives_to_json(const std::vector<CapturePrimitive>& primitives) {
    return list_value(primitives, capture_primitive_to_json);
}

void serialize_collector_health(CollectorHealth health, std::string& out) {
    out += to_compact_text(collector_health_to_json(health));
}

void serialize_vault_policy(VaultPolicy vault, std::string& out) {
    out += to_compact_text(vault_policy_to_json(vault));
}

void serialize_privacy_stats(PrivacyStats stats, std::string& out) {
    out += to_compact_text(privacy_stats_to_json(stats));
}

void serialize_privacy_reason_count(const PrivacyReasonCount& count, std::string& out) {
    out += to_compact_text(privacy_reason_count_to_json(count));
}

void serialize_capture_primitive(const CapturePrimitive& primitive, std::string& out) {
    out += to_compact_text(capture_primitive_to_json(primitive));
}

void serialize_capture_primitives(const std::vector<CapturePrimitive>& primitives,
                                  std::string& out) {
    out += to_compact_text(capture_primitives_to_json(primitives));
}

}  // namespace torlu
