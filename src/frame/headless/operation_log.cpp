/*
 * Appends log entries under one mutex. The sink runs inside the lock, so its output order always
 * matches the stored order.
 */
#include "frame/headless/operation_log.h"

#include "records/json.h"

namespace torlu::headless {

void OperationLog::record(OrderedJson entry) {
    std::lock_guard<std::mutex> hold(mutex_);
    // A default-constructed log has no sink.
    if (sink_) {
        sink_(entry);
    }
    entries_.push_back(std::move(entry));
}

std::vector<OrderedJson> OperationLog::entries() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
}

void OperationLog::clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Clearing does not take back lines the sink has already written.
    entries_.clear();
}

}  // namespace torlu::headless
