/*
 * Picks the collector from the probe's list by largest working set; the strict greater-than keeps
 * the first one listed on a tie.
 */
#include "privacy/health/collector_probe.h"

namespace torlu::privacy {

std::optional<CollectorProcessInfo> probe_collector_process(const platform::ProcessProbe* probe) {
    if (probe == nullptr) {
        return std::nullopt;
    }
    std::optional<CollectorProcessInfo> chosen;
    for (const auto& process : probe->find_processes(kCollectorExecutable)) {
        if (!chosen || process.working_set_mib > chosen->working_set_mib) {
            chosen = process;
        }
    }
    return chosen;
}

}  // namespace torlu::privacy
