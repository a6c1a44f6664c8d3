/*
 * Defines the JSON forms of the work-memory view records. Each macro use pairs with a
 * TORLU_DECLARE_RECORD_JSON in the header and names every field of its struct in declaration
 * order.
 */
#include "records/work_memory_views.h"

#include "records/json_form.h"

namespace torlu {

// The macro is given the field names explicitly, so a field added to one of these structs must
// also be named in its list here to appear in its JSON form.
TORLU_RECORD_JSON(WindowItem, app, title, pathOrProcess, kind)

TORLU_RECORD_JSON(ChromeTab, title, domain, url, dirtyForm)

TORLU_RECORD_JSON(WindowLayoutItem, id, app, xPct, yPct, wPct, hPct, active)

TORLU_RECORD_JSON(ThreadDetail, thread, verifiedPill, windowsAndFiles, chromeTabs, windowLayout,
                  lastClipboardSnippet)

TORLU_RECORD_JSON(RestoreResult, threadId, restoredCount, clipboardCopied, summary)

TORLU_RECORD_JSON(BriefStats, unfinishedHighStakes, recoveryMinutesSaved, antiFatigueLabel,
                  antiFatigueRatio)

TORLU_RECORD_JSON(RecapItem, threadId, title, whereLeftOff, goalReminder, timeLabel, primaryUri,
                  itemCount)

TORLU_RECORD_JSON(HourCadence, hourLabel, events, intensity, isPeak)

TORLU_RECORD_JSON(ClipboardItem, id, sourceApp, targetApp, preview, timestamp)

TORLU_RECORD_JSON(DailyBrief, dateIso, dateLabel, morningReportEnabled, stats, recapItems,
                  priorityQueue, hourlyCadence, abandonedClipboard)

TORLU_RECORD_JSON(TimelineSnapshot, snapshotId, snapshotNumber, timeLabel, tsUtc, posPct,
                  blockWidthPct, threadId, threadTitle, isCheckpoint, windows, chromeTabs,
                  modifiedFiles, uris, deltas, prevTimeLabel)

}  // namespace torlu
