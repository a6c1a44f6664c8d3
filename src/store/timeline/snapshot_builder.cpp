/*
 * Builds one timeline snapshot from a run of events. RunContents sorts each event by its source
 * into files, browser tabs or app windows, keeps each list distinct in first-seen order and
 * collects up to eight reopenable locations. build_snapshot then fills the snapshot from those
 * lists and from the run's last event. The run must hold at least one event, since the last one
 * gives the time.
 */
#include "store/timeline/snapshot_builder.h"

#include "store/detail/captured_event.h"
#include "store/display/display_helpers.h"

namespace torlu::store::timeline {
namespace {

constexpr std::size_t kMaxUris = 8;
constexpr std::size_t kMaxShown = 4;
constexpr double kBlockWidthPct = 9.5;

// Spread from 8 % to 92 % of the line; a single snapshot sits in the middle.
double position_pct(std::size_t index, std::size_t run_count) {
    if (run_count < 2) {
        return 50.0;
    }
    // Example: with 8 runs, index 0 sits at 8, index 3 at 3 / 7 * 84 + 8 = 44 and index 7 at 92.
    return static_cast<double>(index) / static_cast<double>(run_count - 1) * 84.0 + 8.0;
}

// "snap_001": at least three digits.
std::string snapshot_id(std::size_t number) {
    std::string digits = std::to_string(number);
    // Example: 7 gives "snap_007", while 1234 stays "snap_1234".
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return "snap_" + digits;
}

}  // namespace

bool DistinctTexts::add(std::string text) {
    // A text already seen is dropped and reported as false, so the first occurrence keeps its
    // place.
    if (!seen_.insert(text).second) {
        return false;
    }
    ordered_.push_back(std::move(text));
    return true;
}

std::vector<std::string> DistinctTexts::first_n(std::size_t count) const {
    const std::size_t kept = std::min(count, ordered_.size());
    return {ordered_.begin(), ordered_.begin() + static_cast<std::ptrdiff_t>(kept)};
}

void RunContents::add(const TimelineEvent& event) {
    const std::string title = sanitize_redaction_markers(event.window_title);
    if (event.source_hook == kFileSource) {
        add_file(event, title);
    } else if (event.source_hook == kBrowserSource) {
        add_tab(event, title);
    } else if (!title.empty()) {
        windows_.add(friendly_app_name(event.app_name) + " — " + title);
    }
}

void RunContents::add_file(const TimelineEvent& event, const std::string& title) {
    const EventPayload payload = EventPayload::parse(event.payload_json);
    const std::string path =
        payload.text("file_path").or_else([&] { return payload.text("path"); }).value_or(title);
    if (const std::string_view name = last_path_part(path); !name.empty()) {
        files_.add(std::string(name));
    }
    // Only local paths can be reopened from a checkpoint; a bare name or a window title cannot.
    if (is_local_path(path)) {
        add_location(path);
    }
}

void RunContents::add_tab(const TimelineEvent& event, const std::string& title) {
    const EventPayload payload = EventPayload::parse(event.payload_json);
    const std::string domain = payload.text("domain").value_or("");
    const std::string url = payload.text("url").value_or("");
    if (!title.empty()) {
        // An event without a domain still adds its title, followed by empty parentheses.
        tabs_.add(title + " (" + domain + ")");
    }
    if (!url.empty()) {
        add_location(url);
    }
}

void RunContents::add_location(const std::string& location) {
    // Every location is remembered, but only the first eight distinct ones are kept, so a repeat
    // never takes a free place.
    if (seen_locations_.insert(location).second && uris_.size() < kMaxUris) {
        uris_.push_back(location);
    }
}

std::string RunContents::title() const {
    if (!tabs_.empty()) {
        return tabs_.first();
    }
    if (!windows_.empty()) {
        return windows_.first();
    }
    return "Work Session";
}

std::vector<std::string> RunContents::shown_windows(std::size_t count) const {
    if (windows_.empty() && !tabs_.empty()) {
        // This single entry ignores count.
        return {"Chrome — " + tabs_.first()};
    }
    return windows_.first_n(count);
}

TimelineSnapshot build_snapshot(std::span<const TimelineEvent> run, const SnapshotPlace& place) {
    RunContents contents;
    for (const TimelineEvent& event : run) {
        contents.add(event);
    }
    const TimelineEvent& last = run.back();
    TimelineSnapshot snapshot;
    snapshot.snapshotId = snapshot_id(place.index + 1);
    snapshot.snapshotNumber = place.index + 1;
    snapshot.timeLabel = last.time_label;
    snapshot.tsUtc = last.ts_utc;
    snapshot.posPct = position_pct(place.index, place.run_count);
    snapshot.blockWidthPct = kBlockWidthPct;
    snapshot.threadId = place.thread_id;
    snapshot.threadTitle = contents.title();
    // Every other snapshot, starting with the first, is a checkpoint, and so is any run that
    // touched a browser tab.
    snapshot.isCheckpoint = place.index % 2 == 0 || !contents.tabs().empty();
    snapshot.windows = contents.shown_windows(kMaxShown);
    snapshot.chromeTabs = contents.tabs().first_n(kMaxShown);
    snapshot.modifiedFiles = contents.files().first_n(kMaxShown);
    snapshot.uris = contents.uris();
    // Both lines come from the last event's app and the run's event count.
    snapshot.deltas = {
        "Focused primarily in " + friendly_app_name(last.app_name),
        "Recorded " + std::to_string(run.size()) + " context updates in this window"};
    snapshot.prevTimeLabel = place.prev_time_label;
    return snapshot;
}

}  // namespace torlu::store::timeline
