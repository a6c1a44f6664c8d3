#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/json.h"
#include "records/work_thread.h"

// View records answered by the work-memory commands. Each is written once as a command result:
// compact JSON, keys in declaration order, every key present, non-finite floats as null.
namespace torlu {

struct WindowItem {
    std::string app;
    std::string title;
    std::string pathOrProcess;
    std::string kind;
};

struct ChromeTab {
    std::string title;
    std::string domain;
    std::string url;
    bool dirtyForm = false;
};

struct WindowLayoutItem {
    std::string id;
    std::string app;
    double xPct = 0.0;
    double yPct = 0.0;
    double wPct = 0.0;
    double hPct = 0.0;
    bool active = false;
};

struct ThreadDetail {
    WorkThread thread;
    std::string verifiedPill;
    std::vector<WindowItem> windowsAndFiles;
    std::vector<ChromeTab> chromeTabs;
    std::vector<WindowLayoutItem> windowLayout;
    std::string lastClipboardSnippet;
};

struct RestoreResult {
    std::string threadId;
    std::uint64_t restoredCount = 0;
    bool clipboardCopied = false;
    std::string summary;
};

struct BriefStats {
    std::uint64_t unfinishedHighStakes = 0;
    std::uint64_t recoveryMinutesSaved = 0;
    std::string antiFatigueLabel;
    double antiFatigueRatio = 0.0;
};

struct RecapItem {
    std::string threadId;
    std::string title;
    std::string whereLeftOff;
    std::string goalReminder;
    std::string timeLabel;
    std::string primaryUri;
    std::uint64_t itemCount = 0;
};

struct HourCadence {
    std::string hourLabel;
    std::uint64_t events = 0;
    double intensity = 0.0;
    bool isPeak = false;
};

struct ClipboardItem {
    std::string id;
    std::string sourceApp;
    std::string targetApp;
    std::string preview;
    std::string timestamp;
};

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

// JSON values in declaration order, for the command table's answers.
OrderedJson window_item_to_json(const WindowItem& item);
OrderedJson chrome_tab_to_json(const ChromeTab& tab);
OrderedJson window_layout_item_to_json(const WindowLayoutItem& item);
OrderedJson thread_detail_to_json(const ThreadDetail& detail);
OrderedJson restore_result_to_json(const RestoreResult& result);
OrderedJson brief_stats_to_json(const BriefStats& stats);
OrderedJson recap_item_to_json(const RecapItem& item);
OrderedJson hour_cadence_to_json(const HourCadence& cadence);
OrderedJson clipboard_item_to_json(const ClipboardItem& item);
OrderedJson daily_brief_to_json(const DailyBrief& brief);
OrderedJson timeline_snapshot_to_json(const TimelineSnapshot& snapshot);
OrderedJson timeline_snapshots_to_json(const std::vector<TimelineSnapshot>& snapshots);

// The same forms appended as compact text.
void serialize_window_item(const WindowItem& item, std::string& out);
void serialize_chrome_tab(const ChromeTab& tab, std::string& out);
void serialize_window_layout_item(const WindowLayoutItem& item, std::string& out);
void serialize_thread_detail(const ThreadDetail& detail, std::string& out);
void serialize_restore_result(const RestoreResult& result, std::string& out);
void serialize_brief_stats(const BriefStats& stats, std::string& out);
void serialize_recap_item(const RecapItem& item, std::string& out);
void serialize_hour_cadence(const HourCadence& cadence, std::string& out);
void serialize_clipboard_item(const ClipboardItem& item, std::string& out);
void serialize_daily_brief(const DailyBrief& brief, std::string& out);
void serialize_timeline_snapshot(const TimelineSnapshot& snapshot, std::string& out);
void serialize_timeline_snapshots(const std::vector<TimelineSnapshot>& snapshots, std::string& out);

}  // namespace torlu
