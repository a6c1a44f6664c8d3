#pragma once

#include <optional>
#include <string_view>

#include "platform/process_probe.h"

namespace torlu::privacy {

using CollectorProcessInfo = platform::ProcessInfo;

inline constexpr std::string_view kCollectorExecutable = "OrvaneTorlu.Collector.exe";

// The running collector: of several processes with its name, the one with the largest working
// set (the first listed on a tie). Nothing when none runs or there is no probe. Never fails.
std::optional<CollectorProcessInfo> probe_collector_process(const platform::ProcessProbe* probe);

}  // namespace torlu::privacy
