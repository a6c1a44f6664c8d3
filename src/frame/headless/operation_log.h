#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "records/json.h"

namespace torlu::headless {

// Everything the headless shell and platform saw, one JSON object per operation, in the order
// it happened: {"event", "payload"}, {"window", "op"}, {"tray", "value"}, {"open"},
// {"clipboard"}, {"exit"}. Safe to append to from the sign-in workers.
class OperationLog {
  public:
    using Sink = std::function<void(const OrderedJson&)>;

    OperationLog() = default;
    // Also hands each entry to `sink` as it is recorded (the runner streams them to stderr).
    explicit OperationLog(Sink sink) : sink_(std::move(sink)) {}

    void record(OrderedJson entry);
    std::vector<OrderedJson> entries() const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<OrderedJson> entries_;
    Sink sink_;
};

}  // namespace torlu::headless
