#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>

#include "records/json.h"
#include "records/parsed_json.h"

namespace torlu {

// A command's answer: its JSON result, or the error text the page receives as the rejection.
using CommandAnswer = std::expected<OrderedJson, std::string>;

// One page command as the shell hands it over. `respond` is called exactly once; every command
// but the window commands calls it later from a worker thread, so a shell that answers on its UI
// thread must marshal the call there (behind the events the command raised).
struct Invocation {
    std::string name;
    ParsedJson args;           // camelCase argument object
    std::string window_label;  // the calling window
    std::function<void(CommandAnswer)> respond;
    // How long before the call arrived its asker asked for it: a page holds each change to a
    // record until the one before it is answered, and the change's waits count from the asking.
    std::chrono::milliseconds asked_ago{0};
};

}  // namespace torlu
