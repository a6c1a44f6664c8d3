#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_json.h"
#include "records/work_thread.h"

// View records answered by the work-memory commands, each with its JSON form declared beside it.
namespace torlu {

struct WindowItem {
    std::string app;
    std::string title;
    std::string pathOrProcess;
    std::string kind;
};
TORLU_RECORD_JSON(WindowItem, app, title, pathOrProcess, kind)

struct ChromeTab {
    std::string title;
    std::string domain;
    std::string url;
    bool dirtyForm = false;
};
TORLU_RECORD_JSON(ChromeTab, title, domain, url, dirtyForm)

struct WindowLayoutItem {
    std::string id;
    std::string app;
    double xPct = 0.0;
    double yPct = 0.0;
    double wPct = 0.0;
    double hPct = 0.0;
    bool active = false;
};
TORLU_RECORD_JSON(WindowLayoutItem, id, app, xPct, yPct, wPct, hPct, active)

struct ThreadDetail {
    WorkThread thread;
    std::string verifiedPill;
    std::vector<WindowItem> windowsAndFiles;
    std::vector<ChromeTab> chromeTabs;
    std::vector<WindowLayoutItem> windowLayout;
    std::string lastClipboardSnippet;
};
TORLU_RECORD_JSON(ThreadDetail, thread, verifiedPill, windowsAndFiles, chromeTabs, windowLayout,
                  lastClipboardSnippet)

struct RestoreResult {
    std::string threadId;
    std::uint64_t restoredCount = 0;
    bool clipboardCopied = false;
    std::string summary;
};
TORLU_RECORD_JSON(RestoreResult, threadId, restoredCount, clipboardCopied, summary)

struct BriefStats {
    std::uint64_t unfinishedHighStakes = 0;
    std::uint64_t recoveryMinutesSaved = 0;
    std::string antiFatigueLabel;
    double antiFatigueRatio = 0.0;
};
TORLU_RECORD_JSON(BriefStats, unfinishedHighStakes, recoveryMinutesSaved, antiFatigueLabel,
                  antiFatigueRatio)

struct RecapItem {
    std::string threadId;
    std::string title;
    std::string whereLeftOff;
    std::string goalReminder;
    std::string timeLabel;
    std::string primaryUri;
    std::uint64_t itemCount = 0;
};
TORLU_RECORD_JSON(RecapItem, threadId, title, whereLeftOff, goalReminder, timeLabel, primaryUri,
                  itemCount)

struct HourCadence {
    std::string hourLabel;
    std::uint64_t events = 0;
    double intensity = 0.0;
    bool isPeak = false;
};
TORLU_RECORD_JSON(HourCadence, hourLabel, events, intensity, isPeak)

struct ClipboardItem {
    std::string id;
    std::string sourceApp;
    std::string targetApp;
    std::string preview;
    std::string timestamp;
};
TORLU_RECORD_JSON(ClipboardItem, id, sourceApp, targetApp, preview, timestamp)

struct DailyBrief {
    std::string dateIso;
    std::string dateLabel;
    bool morningReportEnabled = false;
    BriefStats stats;
    std::vector<RecapItem> recapItems;
    std::vector<WorkThread> priorityQueue;
    std::vector<HourCadence> hourlyCadence;
    std::vector<ClipboardItem> abandonedClipboard;
};
TORLU_RECORD_JSON(DailyBrief, dateIso, dateLabel, morningReportEnabled, stats, recapItems,
                  priorityQueue, hourlyCadence, abandonedClipboard)

struct TimelineSnapshot {
    std::string snapshotId;
    std::uint64_t snapshotNumber = 0;
    std::string timeLabel;
    std::int64_t tsUtc = 0;
    double posPct = 0.0;
    double blockWidthPct = 0.0;
    std::string threadId;
    std::string threadTitle;
    bool isCheckpoint = false;
    std::vector<std::string> windows;
    std::vector<std::string> chromeTabs;
    std::vector<std::string> modifiedFiles;
    std::vector<std::string> uris;
    std::vector<std::string> deltas;
    std::string prevTimeLabel;
};
TORLU_RECORD_JSON(TimelineSnapshot, snapshotId, snapshotNumber, timeLabel, tsUtc, posPct,
                  blockWidthPct, threadId, threadTitle, isCheckpoint, windows, chromeTabs,
                  modifiedFiles, uris, deltas, prevTimeLabel)

}  // namespace torlu
