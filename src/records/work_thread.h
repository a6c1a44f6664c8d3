#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/record_json.h"

namespace torlu {

// The small label of one location on a thread card.
struct ThreadChip {
    std::string label;
    std::string kind;  // "tab", "file" or "app"

    bool operator==(const ThreadChip&) const = default;
};
TORLU_DECLARE_RECORD_JSON(ThreadChip)

// One work thread as the pages and the export file see it. Owns every string and list.
struct WorkThread {
    std::string threadId;
    std::string title;
    std::string category;
    std::string status;
    std::string rootGoal;
    std::string driftNotes;
    std::string summary;
    double effortScore = 0.0;
    double stakesScore = 0.0;
    double priority = 0.0;
    std::string stakesBadge;
    bool isHighStakes = false;
    std::uint64_t windowCount = 0;
    std::vector<std::string> locationUris;
    std::vector<ThreadChip> chips;
    std::vector<std::string> reasonPills;
    std::int64_t snoozedUntil = 0;
    std::int64_t updatedAt = 0;
};

// The pages' form keeps declaration order; the export file's value form sorts the keys.
TORLU_DECLARE_RECORD_JSON(WorkThread)

WorkThread clone_work_thread(const WorkThread& thread);

}  // namespace torlu
