#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/json.h"

namespace torlu {

// The small label of one location on a thread card.
struct ThreadChip {
    std::string label;
    std::string kind;  // "tab", "file" or "app"

    bool operator==(const ThreadChip&) const = default;
};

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

// Command-result form: compact, keys in declaration order, non-finite scores as null.
OrderedJson work_thread_to_json(const WorkThread& thread);
void serialize_work_thread(const WorkThread& thread, std::string& out);
// A list result: a JSON array of the command-result forms, in list order.
OrderedJson work_threads_to_json(const std::vector<WorkThread>& threads);
void serialize_work_threads(const std::vector<WorkThread>& threads, std::string& out);

// JSON-value form for the export file: the same values with byte-wise sorted keys.
Json work_thread_to_value(const WorkThread& thread);
Json serialize_thread_chips(const std::vector<ThreadChip>& chips);

WorkThread clone_work_thread(const WorkThread& thread);

}  // namespace torlu
