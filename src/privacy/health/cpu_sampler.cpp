/*
 * Turns the collector's cumulative CPU time into a share of all processors. One sample (pid, time,
 * CPU time, last share) is kept between calls; the caller owns it under a lock, and this code
 * updates it in place.
 */
#include "privacy/health/cpu_sampler.h"

#include <algorithm>
#include <cmath>

namespace torlu::privacy {
namespace {

constexpr double kFreshSamplePct = 0.011;
constexpr double kMinimumIntervalSeconds = 0.4;
constexpr double k100nsPerSecond = 10'000'000.0;

double round_to_thousandths(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

}  // namespace

double sample_cpu_pct(CollectorSample& sample, const CollectorProcessInfo& process,
                      std::chrono::steady_clock::time_point now, unsigned processors) {
    if (sample.pid != process.pid || process.cpu_time_100ns < sample.cpu_time_100ns) {
        sample = CollectorSample{
            .sampled_at = now,
            .cpu_time_100ns = process.cpu_time_100ns,
            .cpu_pct = kFreshSamplePct,
            .pid = process.pid,
        };
        return kFreshSamplePct;
    }
    // A clock reading earlier than the sample counts as zero elapsed, which falls under the
    // minimum interval and repeats the last share.
    const double elapsed = now < sample.sampled_at
                               ? 0.0
                               : std::chrono::duration<double>(now - sample.sampled_at).count();
    if (elapsed < kMinimumIntervalSeconds) {
        return sample.cpu_pct;
    }
    const double cpu_seconds =
        static_cast<double>(process.cpu_time_100ns - sample.cpu_time_100ns) / k100nsPerSecond;
    // For example, 0.2 s of CPU over 1 s on 4 processors gives 0.2 / (1 × 4) × 100 = 5%.
    const double share =
        cpu_seconds / (elapsed * static_cast<double>(std::max(processors, 1u))) * 100.0;
    const double pct = round_to_thousandths(std::min(share, 100.0));
    // The sample moves only when a share is computed, so re-reads within 0.4 s keep measuring from
    // the same base.
    sample.cpu_time_100ns = process.cpu_time_100ns;
    sample.sampled_at = now;
    sample.cpu_pct = pct;
    return pct;
}

}  // namespace torlu::privacy
