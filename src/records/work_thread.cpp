/*
 * Defines the JSON forms of ThreadChip and WorkThread, and a copying helper.
 */
#include "records/work_thread.h"

#include "records/json_form.h"

namespace torlu {

TORLU_RECORD_JSON(ThreadChip, label, kind)

TORLU_RECORD_JSON(WorkThread, threadId, title, category, status, rootGoal, driftNotes, summary,
                  effortScore, stakesScore, priority, stakesBadge, isHighStakes, windowCount,
                  locationUris, chips, reasonPills, snoozedUntil, updatedAt)

WorkThread clone_work_thread(const WorkThread& thread) {
    // A plain copy: every string and list of the thread is duplicated.
    return thread;
}

}  // namespace torlu
