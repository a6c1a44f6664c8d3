#include "records/work_memory_views.h"

#include "records/view_json.h"

namespace torlu {

using views::float_value;
using views::list_value;

OrderedJson window_item_to_json(const WindowItem& item) {
    OrderedJson out = OrderedJson::object();
    out["app"] = item.app;
    out["title"] = item.title;
    out["pathOrProcess"] = item.pathOrProcess;
    out["kind"] = item.kind;
    return out;
}

OrderedJson chrome_tab_to_json(const ChromeTab& tab) {
    OrderedJson out = OrderedJson::object();
    out["title"] = tab.title;
    out["domain"] = tab.domain;
    out["url"] = tab.url;
    out["dirtyForm"] = tab.dirtyForm;
    return out;
}

OrderedJson window_layout_item_to_json(const WindowLayoutItem& item) {
    OrderedJson out = OrderedJson::object();
    out["id"] = item.id;
    out["app"] = item.app;
    out["xPct"] = float_value(item.xPct);
    out["yPct"] = float_value(item.yPct);
    out["wPct"] = float_value(item.wPct);
    out["hPct"] = float_value(item.hPct);
    out["active"] = item.active;
    return out;
}

OrderedJson thread_detail_to_json(const ThreadDetail& detail) {
    OrderedJson out = OrderedJson::object();
    out["thread"] = work_thread_to_json(detail.thread);
    out["verifiedPill"] = detail.verifiedPill;
    out["windowsAndFiles"] = list_value(detail.windowsAndFiles, window_item_to_json);
    out["chromeTabs"] = list_value(detail.chromeTabs, chrome_tab_to_json);
    out["windowLayout"] = list_value(detail.windowLayout, window_layout_item_to_json);
    out["lastClipboardSnippet"] = detail.lastClipboardSnippet;
    return out;
}

OrderedJson restore_result_to_json(const RestoreResult& result) {
    OrderedJson out = OrderedJson::object();
    out["threadId"] = result.threadId;
    out["restoredCount"] = result.restoredCount;
    out["clipboardCopied"] = result.clipboardCopied;
    out["summary"] = result.summary;
    return out;
}

OrderedJson brief_stats_to_json(const BriefStats& stats) {
    OrderedJson out = OrderedJson::object();
    out["unfinishedHighStakes"] = stats.unfinishedHighStakes;
    out["recoveryMinutesSaved"] = stats.recoveryMinutesSaved;
    out["antiFatigueLabel"] = stats.antiFatigueLabel;
    out["antiFatigueRatio"] = float_value(stats.antiFatigueRatio);
    return out;
}

OrderedJson recap_item_to_json(const RecapItem& item) {
    OrderedJson out = OrderedJson::object();
    out["threadId"] = item.threadId;
    out["title"] = item.title;
    out["whereLeftOff"] = item.whereLeftOff;
    out["goalReminder"] = item.goalReminder;
    out["timeLabel"] = item.timeLabel;
    out["primaryUri"] = item.primaryUri;
    out["itemCount"] = item.itemCount;
    return out;
}

OrderedJson hour_cadence_to_json(const HourCadence& cadence) {
    OrderedJson out = OrderedJson::object();
    out["hourLabel"] = cadence.hourLabel;
    out["events"] = cadence.events;
    out["intensity"] = float_value(cadence.intensity);
    out["isPeak"] = cadence.isPeak;
    return out;
}

OrderedJson clipboard_item_to_json(const ClipboardItem& item) {
    OrderedJson out = OrderedJson::object();
    out["id"] = item.id;
    out["sourceApp"] = item.sourceApp;
    out["targetApp"] = item.targetApp;
    out["preview"] = item.preview;
    out["timestamp"] = item.timestamp;
    return out;
}

OrderedJson daily_brief_to_json(const DailyBrief& brief) {
    OrderedJson out = OrderedJson::object();
    out["dateIso"] = brief.dateIso;
    out["dateLabel"] = brief.dateLabel;
    out["morningReportEnabled"] = brief.morningReportEnabled;
    out["stats"] = brief_stats_to_json(brief.stats);
    out["recapItems"] = list_value(brief.recapItems, recap_item_to_json);
    out["priorityQueue"] = work_threads_to_json(brief.priorityQueue);
    out["hourlyCadence"] = list_value(brief.hourlyCadence, hour_cadence_to_json);
    out["abandonedClipboard"] = list_value(brief.abandonedClipboard, clipboard_item_to_json);
    return out;
}

OrderedJson timeline_snapshot_to_json(const TimelineSnapshot& s) {
    OrderedJson out = OrderedJson::object();
    out["snapshotId"] = s.snapshotId;
    out["snapshotNumber"] = s.snapshotNumber;
    out["timeLabel"] = s.timeLabel;
    out["tsUtc"] = s.tsUtc;
    out["posPct"] = float_value(s.posPct);
    out["blockWidthPct"] = float_value(s.blockWidthPct);
    out["threadId"] = s.threadId;
    out["threadTitle"] = s.threadTitle;
    out["isCheckpoint"] = s.isCheckpoint;
    out["windows"] = s.windows;
    out["chromeTabs"] = s.chromeTabs;
    out["modifiedFiles"] = s.modifiedFiles;
    out["uris"] = s.uris;
    out["deltas"] = s.deltas;
    out["prevTimeLabel"] = s.prevTimeLabel;
    return out;
}

OrderedJson timeline_snapshots_to_json(const std::vector<TimelineSnapshot>& snapshots) {
    return list_value(snapshots, timeline_snapshot_to_json);
}

void serialize_window_item(const WindowItem& item, std::string& out) {
    out += to_compact_text(window_item_to_json(item));
}

void serialize_chrome_tab(const ChromeTab& tab, std::string& out) {
    out += to_compact_text(chrome_tab_to_json(tab));
}

void serialize_window_layout_item(const WindowLayoutItem& item, std::string& out) {
    out += to_compact_text(window_layout_item_to_json(item));
}

void serialize_thread_detail(const ThreadDetail& detail, std::string& out) {
    out += to_compact_text(thread_detail_to_json(detail));
}

void serialize_restore_result(const RestoreResult& result, std::string& out) {
    out += to_compact_text(restore_result_to_json(result));
}

void serialize_brief_stats(const BriefStats& stats, std::string& out) {
    out += to_compact_text(brief_stats_to_json(stats));
}

void serialize_recap_item(const RecapItem& item, std::string& out) {
    out += to_compact_text(recap_item_to_json(item));
}

void serialize_hour_cadence(const HourCadence& cadence, std::string& out) {
    out += to_compact_text(hour_cadence_to_json(cadence));
}

void serialize_clipboard_item(const ClipboardItem& item, std::string& out) {
    out += to_compact_text(clipboard_item_to_json(item));
}

void serialize_daily_brief(const DailyBrief& brief, std::string& out) {
    out += to_compact_text(daily_brief_to_json(brief));
}

void serialize_timeline_snapshot(const TimelineSnapshot& snapshot, std::string& out) {
    out += to_compact_text(timeline_snapshot_to_json(snapshot));
}

void serialize_timeline_snapshots(const std::vector<TimelineSnapshot>& snapshots,
                                  std::string& out) {
    out += to_compact_text(timeline_snapshots_to_json(snapshots));
}

}  // namespace torlu
