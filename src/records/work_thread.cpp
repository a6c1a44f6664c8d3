#include "records/work_thread.h"

#include <cmath>

namespace torlu {
namespace {

// A score that is NaN or infinite has no JSON number; the pages get null instead.
template <typename J>
J score_value(double score) {
    if (!std::isfinite(score)) {
        return J(nullptr);
    }
    return J(score);
}

template <typename J>
J chips_value(const std::vector<ThreadChip>& chips) {
    J list = J::array();
    for (const auto& chip : chips) {
        J object = J::object();
        object["label"] = chip.label;
        object["kind"] = chip.kind;
        list.push_back(std::move(object));
    }
    return list;
}

// Both forms insert the same keys; only the object type decides the key order.
template <typename J>
J work_thread_object(const WorkThread& t) {
    J out = J::object();
    out["threadId"] = t.threadId;
    out["title"] = t.title;
    out["category"] = t.category;
    out["status"] = t.status;
    out["rootGoal"] = t.rootGoal;
    out["driftNotes"] = t.driftNotes;
    out["summary"] = t.summary;
    out["effortScore"] = score_value<J>(t.effortScore);
    out["stakesScore"] = score_value<J>(t.stakesScore);
    out["priority"] = score_value<J>(t.priority);
    out["stakesBadge"] = t.stakesBadge;
    out["isHighStakes"] = t.isHighStakes;
    out["windowCount"] = t.windowCount;
    out["locationUris"] = t.locationUris;
    out["chips"] = chips_value<J>(t.chips);
    out["reasonPills"] = t.reasonPills;
    out["snoozedUntil"] = t.snoozedUntil;
    out["updatedAt"] = t.updatedAt;
    return out;
}

}  // namespace

OrderedJson work_thread_to_json(const WorkThread& thread) {
    return work_thread_object<OrderedJson>(thread);
}

void serialize_work_thread(const WorkThread& thread, std::string& out) {
    out += to_compact_text(work_thread_to_json(thread));
}

OrderedJson work_threads_to_json(const std::vector<WorkThread>& threads) {
    OrderedJson list = OrderedJson::array();
    for (const auto& thread : threads) {
        list.push_back(work_thread_to_json(thread));
    }
    return list;
}

void serialize_work_threads(const std::vector<WorkThread>& threads, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < threads.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        serialize_work_thread(threads[i], out);
    }
    out += ']';
}

Json work_thread_to_value(const WorkThread& thread) {
    return work_thread_object<Json>(thread);
}

Json serialize_thread_chips(const std::vector<ThreadChip>& chips) {
    return chips_value<Json>(chips);
}

WorkThread clone_work_thread(const WorkThread& thread) {
    return thread;
}

}  // namespace torlu
