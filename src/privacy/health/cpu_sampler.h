#pragma once

#include <chrono>

#include "context/app_state.h"
#include "privacy/health/collector_probe.h"

namespace torlu::privacy {

// Share of all processors used by the collector since the last sample, in percent (capped at
// 100, three decimals). A new process, or one whose CPU time went back, starts a new sample and
// reads 0.011; samples closer than 0.4 s repeat the last share so a quick re-read does not
// divide by almost nothing. `processors` of 0 counts as 1. The caller holds the sample's lock.
double sample_cpu_pct(CollectorSample& sample, const CollectorProcessInfo& process,
                      std::chrono::steady_clock::time_point now, unsigned processors);

}  // namespace torlu::privacy
