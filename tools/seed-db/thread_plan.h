#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "path_style.h"
#include "seeder.h"
#include "vocabulary.h"

namespace torlu::seeder {

// What a fixture thread is about; decides its applications, locations and event mix.
enum class ThreadKind : std::uint8_t {
    engineering,
    local_files,
    browser_tabs,
    communication,
    design,
    general
};

// One `work_threads` row plus what the event generator needs to make events that belong to it.
struct ThreadPlan {
    std::string thread_id;
    std::string title;
    std::string category;
    std::string status;
    std::string root_goal;
    std::string drift_notes;
    double effort_score = 0;
    double stakes_score = 0;
    double priority = 0;
    std::vector<std::string> locations;
    std::int64_t snoozed_until = 0;

    ThreadKind kind = ThreadKind::general;
    std::size_t app_index = 0;  // into the application list of its kind
    std::string subject;        // the file, page or topic its windows are titled after
    // The thread's events lie in [active_from, last_active]; `last_active` is its `updated_at`.
    std::int64_t active_from = 0;
    std::int64_t last_active = 0;
    // How often the thread shows up in events, relative to the others.
    double activity = 1;
};

// File locations and titles are written in `paths`' style.
std::vector<ThreadPlan> plan_threads(const SeedOptions& options, const PathStyle& paths);

// The applications a thread of this kind is worked on in.
std::span<const words::AppInfo> apps_of(ThreadKind kind);

}  // namespace torlu::seeder
