/*
 * Defines the JSON forms of the five view records declared in the matching header, each by the
 * list of fields it carries; the header only declares them, so every record used in JSON needs its
 * line here.
 */
#include "privacy/views/privacy_views.h"

#include "records/json_form.h"

namespace torlu {

TORLU_RECORD_JSON(CollectorHealth, state, cpuPct, ramMb, sqliteMb, eventsCount, machineName,
                  version, pid, isActive, isPaused, pausedUntil, lastHeartbeatUtc, dbPath, dbSizeKb,
                  openBriefCount, weeklyCount, totalEvents)

TORLU_RECORD_JSON(VaultPolicy, privateShield, retentionDays, cloudSyncEnabled, connectedMcpCount,
                  sqliteMb, dpapiBound, redactionChecks, exclusions, globalHotkey, launchAtLogin,
                  chromeMv3Paired)

TORLU_RECORD_JSON(PrivacyReasonCount, reason, label, droppedCount, lastEventUtc)

TORLU_RECORD_JSON(PrivacyStats, totalBlocked, reasons, blockedApps, blockedDomains)

TORLU_RECORD_JSON(CapturePrimitive, id, title, subtitle, enabled, recommendedOff)

}  // namespace torlu
