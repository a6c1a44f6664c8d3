/*
 * Builds the collector health report without contacting the collector. Database size and path come
 * from the files; counts, heartbeat and pause come from the shared database rows; pid, RAM and CPU
 * come from the process probe and the shared CPU sample; the state comes from the policy file. The
 * rows are read with a single `now`, so the pause and heartbeat tests compare against the same
 * instant. A pause overrides the policy's own text and forces `isActive` to false.
 */
#include "privacy/health/collector_health.h"

#include <cmath>

#include "platform/path_text.h"
#include "policy/policy_file.h"
#include "privacy/health/collector_probe.h"
#include "privacy/health/cpu_sampler.h"
#include "privacy/health/database_size.h"
#include "privacy/health/health_readings.h"
#include "store/database.h"

namespace torlu::privacy {
namespace {

constexpr std::string_view kVersion = "2.1.3";
constexpr std::string_view kFallbackMachineName = "Quib-Work";
constexpr double kFallbackRamMb = 34.4;
constexpr double kFallbackCpuPct = 0.011;
constexpr std::int64_t kHeartbeatWindowSeconds = 46;

// The COMPUTERNAME variable when it is set, otherwise the fixed fallback name.
std::string machine_name(const platform::Environment& env) {
    return env.get("COMPUTERNAME").value_or(std::string(kFallbackMachineName));
}

// For example, 123.456 becomes 1234.56, rounds to 1235, and gives 123.5.
double round_to_tenths(double value) {
    return std::round(value * 10.0) / 10.0;
}

// The collector's process figures, or the fallbacks when it does not run; true when it runs.
// The sample lock is taken only when there is a process to sample.
std::expected<bool, std::string> fill_process_figures(Context& context, CollectorHealth& health) {
    const auto process = probe_collector_process(context.process_probe);
    if (!process) {
        health.pid = 0;
        health.ramMb = kFallbackRamMb;
        health.cpuPct = kFallbackCpuPct;
        return false;
    }
    auto sample = context.state.collector_sample.lock();
    if (!sample) {
        return std::unexpected(sample.error());
    }
    // The sample is updated in place under the lock, so successive health reads share one running
    // measurement.
    health.cpuPct = sample_cpu_pct(**sample, *process, context.clock.now_monotonic(),
                                   context.process_probe->processor_count());
    health.pid = process->pid;
    health.ramMb = round_to_tenths(process->working_set_mib);
    return true;
}

}  // namespace

bool collector_counts_as_paused(std::int64_t paused_until, std::int64_t now,
                                CollectorState policy_state) {
    // Any one of the three conditions is enough. Paused_until 100 at now 200 with the policy live
    // is not paused; the policy saying paused with paused_until 0 is paused.
    return paused_until == -1 || paused_until > now || policy_state == CollectorState::paused;
}

bool heartbeat_is_recent(std::int64_t heartbeat_utc, std::int64_t now) {
    // The collector may have stored any 64-bit value; a distance too large to compute is far.
    std::int64_t distance = 0;
    // For example, now at the int64 maximum with a heartbeat of -1 overflows and reads as not
    // recent.
    if (__builtin_sub_overflow(now, heartbeat_utc, &distance)) {
        return false;
    }
    // The bounds are strict: a distance of 45 s is recent and 46 s is not. A heartbeat up to 45 s
    // in the future also counts.
    return distance > -kHeartbeatWindowSeconds && distance < kHeartbeatWindowSeconds;
}

std::expected<CollectorHealth, std::string> get_collector_health(Context& context) {
    const policy::PolicyFile policy = policy::load_policy(context.env);
    CollectorHealth health;
    health.sqliteMb = database_size_mb(context.database);
    health.dbPath = platform::path_to_utf8(context.database.database_path());
    // Integer division truncates, so 1535 bytes give 1 KiB.
    health.dbSizeKb = static_cast<std::int64_t>(database_files_bytes(context.database) / 1024);

    const std::int64_t now = context.clock.now_unix();
    const HealthReadings readings = read_health_readings(context.database, now);
    health.eventsCount = readings.events_count;
    // Both fields carry the same count.
    health.totalEvents = readings.events_count;
    health.lastHeartbeatUtc = readings.heartbeat_utc;
    health.pausedUntil = readings.paused_until;
    health.openBriefCount = readings.open_brief_count;
    health.weeklyCount = readings.weekly_count;
    health.machineName = machine_name(context.env);
    health.version = std::string(kVersion);

    // Process figures are filled in whether or not capture is paused, so pid, RAM and CPU always
    // reflect what is running.
    const auto running = fill_process_figures(context, health);
    if (!running) {
        return std::unexpected(running.error());
    }

    health.isPaused =
        collector_counts_as_paused(readings.paused_until, now, policy.collector_state.state());
    if (health.isPaused) {
        health.state = collector_state_text(CollectorState::paused);
        health.isActive = false;
    } else {
        // A text the application never writes is shown as the file holds it.
        health.state = policy.collector_state.text();
        // When not paused, the collector is active if its process runs, or failing that if its
        // heartbeat falls within the window.
        health.isActive = *running || heartbeat_is_recent(readings.heartbeat_utc, now);
    }
    return health;
}

}  // namespace torlu::privacy
