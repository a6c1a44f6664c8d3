#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "records/work_memory_views.h"
#include "store/timeline/timeline_events.h"

namespace torlu::store::timeline {

// Distinct texts in the order first seen.
class DistinctTexts {
  public:
    bool add(std::string text);
    bool empty() const { return ordered_.empty(); }
    const std::string& first() const { return ordered_.front(); }
    std::vector<std::string> first_n(std::size_t count) const;

  private:
    std::vector<std::string> ordered_;
    std::set<std::string> seen_;
};

// What one run of events touched: windows, tabs, file names and reopenable locations.
class RunContents {
  public:
    void add(const TimelineEvent& event);

    // The lead tab when there is one, else a window, else "Work Session".
    std::string title() const;
    // The windows shown, with the lead tab as a browser window when the run had no other window.
    std::vector<std::string> shown_windows(std::size_t count) const;
    const DistinctTexts& tabs() const { return tabs_; }
    const DistinctTexts& files() const { return files_; }
    const std::vector<std::string>& uris() const { return uris_; }

  private:
    void add_file(const TimelineEvent& event, const std::string& title);
    void add_tab(const TimelineEvent& event, const std::string& title);
    void add_location(const std::string& location);

    DistinctTexts windows_;
    DistinctTexts tabs_;
    DistinctTexts files_;
    std::set<std::string> seen_locations_;
    std::vector<std::string> uris_;
};

struct SnapshotPlace {
    std::size_t index = 0;        // position of the run, from 0
    std::size_t run_count = 0;    // number of runs on the time line
    std::string prev_time_label;  // where the run's span begins
    std::string thread_id;
};

TimelineSnapshot build_snapshot(std::span<const TimelineEvent> run, const SnapshotPlace& place);

}  // namespace torlu::store::timeline
