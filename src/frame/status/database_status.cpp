#include "frame/status/database_status.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "frame/startup/first_database_open.h"
#include "frame/startup/tray_icons.h"
#include "platform/path_text.h"
#include "policy/policy_file.h"
#include "privacy/collector_rows.h"
#include "privacy/collector_state.h"
#include "privacy/kept_collector_state.h"

namespace torlu {

namespace {

// A policy file that holds no policy (removed or emptied while the app runs) is made anew with the
// state the rows hold, which the tray and the pages show already. Another writer under way makes
// it the same way; it is not waited for, and a file still missing is tried again at the next
// check.
void restore_policy_if_missing(Context& context) {
    if (!policy::policy_missing(context.env)) {
        return;
    }
    auto restored = privacy::restore_missing_policy(context.state, context.env, context.clock,
                                                    context.database, std::chrono::milliseconds(0));
    if (restored && *restored) {
        privacy::announce_collector_state(context, **restored, &tray_icon_png_for_state);
    }
}

// The rows follow the file once the database opens again, and the tray and the pages hear of the
// state where the rows had parted from it. A failure leaves them unsure for the next check.
void align_collector_rows_if_unsure(Context& context) {
    if (!context.state.collector_rows_unsure.exchange(false)) {
        return;
    }
    auto aligned =
        privacy::align_collector_rows(context.state, context.env, context.clock, context.database);
    if (!aligned) {
        context.state.collector_rows_unsure = true;
        return;
    }
    if (*aligned) {
        privacy::announce_collector_state(context, **aligned, &tray_icon_png_for_state);
    }
}

}  // namespace

DatabaseStatus database_status_from_error(std::string_view error, std::string_view path) {
    const std::string suffix = ": " + std::string(path);
    std::string_view reason = error;
    if (!path.empty() && reason.size() > suffix.size() && reason.ends_with(suffix)) {
        reason.remove_suffix(suffix.size());
    }
    return DatabaseStatus{
        .available = false, .reason = std::string(reason), .path = std::string(path)};
}

std::expected<DatabaseStatus, std::string> get_database_status(Context& context) {
    if (auto asked = context.state.database_asked_at.lock()) {
        **asked = context.clock.now_monotonic();
    }
    return check_database(context);
}

std::expected<DatabaseStatus, std::string> check_database(Context& context) {
    const std::string path = platform::path_to_utf8(context.database.database_path());
    const auto opened = look_at_database(context.database);
    // A look that ran short of memory tells nothing of the database: what is shown stays.
    if (!opened && opened.error().starts_with(sqlite3_errstr(SQLITE_NOMEM))) {
        return std::unexpected(std::string(kDatabaseCheckShortOfMemoryText));
    }
    const std::string problem = opened ? std::string() : opened.error();

    bool changed = false;
    if (auto held = context.state.database_problem.lock()) {
        changed = **held != problem;
        **held = problem;
    }
    if (opened) {
        restore_policy_if_missing(context);
    }
    if (changed) {
        // The tray shows the collector's own state again once the database opens, or the new
        // reason when it stopped opening.
        const CollectorState state = privacy::collector_state_shown(
            context.state, context.env, context.clock, context.database);
        privacy::update_tray_status(context, state, &tray_icon_png_for_state);
    }
    if (opened) {
        align_collector_rows_if_unsure(context);
        return DatabaseStatus{.available = true, .reason = "", .path = path};
    }
    return database_status_from_error(problem, path);
}

}  // namespace torlu
