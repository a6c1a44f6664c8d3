/*
 * Assembles the catch-up page by calling each brief part in turn. The date string serves as both
 * the ISO date and its label. Each part reads on its own, so one that fails leaves only its own
 * field empty. The stats are derived from the priority queue already stored, so they come last.
 */
#include "store/brief/daily_brief.h"

#include "policy/policy_file.h"
#include "store/brief/brief_parts.h"

namespace torlu::store {
namespace {

BriefStats brief_stats(const std::vector<WorkThread>& queue) {
    // Three or more queued threads count as a focused session. Each label has a fixed ratio.
    const bool focused = queue.size() >= 3;
    return BriefStats{.unfinishedHighStakes = queue.size(),
                      .recoveryMinutesSaved = brief::recovery_minutes_saved(queue),
                      .antiFatigueLabel = focused ? "Focused Session" : "Light Load",
                      .antiFatigueRatio = focused ? 0.64 : 0.28};
}

}  // namespace

DailyBrief get_daily_brief(Context& context, const std::string& date_iso) {
    DailyBrief result;
    result.dateIso = date_iso;
    result.dateLabel = date_iso;
    result.morningReportEnabled = policy::load_policy(context.env).morning_report_enabled;
    result.priorityQueue = brief::priority_queue(context);
    result.recapItems = brief::recap_items(context);
    result.hourlyCadence = brief::build_hourly_activity_bars(brief::events_per_local_hour(context));
    result.abandonedClipboard = brief::abandoned_clipboard(context);
    result.stats = brief_stats(result.priorityQueue);
    return result;
}

}  // namespace torlu::store
