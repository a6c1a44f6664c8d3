/*
 * Plain value records for the work-memory commands' answers. Small item types (windows, tabs,
 * layout boxes, clipboard entries, recap and cadence rows) are gathered into three larger views:
 * ThreadDetail, DailyBrief and TimelineSnapshot. The first two also embed WorkThread records. The
 * structs have no methods and only public fields; numbers and flags default to zero or false, so a
 * default-constructed record is an empty view.
 */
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
TORLU_DECLARE_RECORD_JSON(WindowItem)

struct ChromeTab {
    std::string title;
    std::string domain;
    std::string url;
    bool dirtyForm = false;
};
TORLU_DECLARE_RECORD_JSON(ChromeTab)

struct WindowLayoutItem {
    std::string id;
    std::string app;
    double xPct = 0.0;
    double yPct = 0.0;
    double wPct = 0.0;
    double hPct = 0.0;
    bool active = false;
};
TORLU_DECLARE_RECORD_JSON(WindowLayoutItem)

struct ThreadDetail {
    // Held by value, so the detail keeps its own copy of every string and list of the thread.
    WorkThread thread;
    std::string verifiedPill;
    std::vector<WindowItem> windowsAndFiles;
    std::vector<ChromeTab> chromeTabs;
    std::vector<WindowLayoutItem> windowLayout;
    std::string lastClipboardSnippet;
};
TORLU_DECLARE_RECORD_JSON(ThreadDetail)

struct RestoreResult {
    std::string threadId;
    std::uint64_t restoredCount = 0;
    bool clipboardCopied = false;
    std::string summary;
};
TORLU_DECLARE_RECORD_JSON(RestoreResult)

struct BriefStats {
    std::uint64_t unfinishedHighStakes = 0;
    std::uint64_t recoveryMinutesSaved = 0;
    std::string antiFatigueLabel;
    double antiFatigueRatio = 0.0;
};
TORLU_DECLARE_RECORD_JSON(BriefStats)

struct RecapItem {
    std::string threadId;
    std::string title;
    std::string whereLeftOff;
    std::string goalReminder;
    std::string timeLabel;
    std::string primaryUri;
    std::uint64_t itemCount = 0;
};
TORLU_DECLARE_RECORD_JSON(RecapItem)

struct HourCadence {
    std::string hourLabel;
    std::uint64_t events = 0;
    double intensity = 0.0;
    bool isPeak = false;
};
TORLU_DECLARE_RECORD_JSON(HourCadence)

struct ClipboardItem {
    std::string id;
    std::string sourceApp;
    std::string targetApp;
    std::string preview;
    std::string timestamp;
};
TORLU_DECLARE_RECORD_JSON(ClipboardItem)

struct DailyBrief {
    std::string dateIso;
    std::string dateLabel;
    bool morningReportEnabled = false;
    BriefStats stats;
    std::vector<RecapItem> recapItems;
    // Whole WorkThread records, unlike recapItems, which refer to a thread only through its
    // threadId.
    std::vector<WorkThread> priorityQueue;
    std::vector<HourCadence> hourlyCadence;
    std::vector<ClipboardItem> abandonedClipboard;
};
TORLU_DECLARE_RECORD_JSON(DailyBrief)

struct TimelineSnapshot {
    std::string snapshotId;
    std::uint64_t snapshotNumber = 0;
    std::string timeLabel;
    // Signed 64-bit like WorkThread's time fields, while snapshotNumber is unsigned.
    std::int64_t tsUtc = 0;
    double posPct = 0.0;
    double blockWidthPct = 0.0;
    std::string threadId;
    std::string threadTitle;
    bool isCheckpoint = false;
    // The snapshot's contents are plain strings, not the WindowItem and ChromeTab records that
    // ThreadDetail uses.
    std::vector<std::string> windows;
    std::vector<std::string> chromeTabs;
    std::vector<std::string> modifiedFiles;
    std::vector<std::string> uris;
    std::vector<std::string> deltas;
    std::string prevTimeLabel;
};
TORLU_DECLARE_RECORD_JSON(TimelineSnapshot)

}  // namespace torlu
