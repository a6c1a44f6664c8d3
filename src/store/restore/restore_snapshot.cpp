#include "store/restore/restore_snapshot.h"

#include <string_view>

#include "records/text.h"
#include "store/restore/recovery_text.h"
#include "store/restore/restore_workspace.h"

namespace torlu::store {
namespace {

constexpr std::size_t kMaxSnapshotEntries = 8;

std::string snapshot_summary(const std::optional<std::string>& snapshot_id,
                             const std::vector<std::string>& opened) {
    const std::string id_part = snapshot_id ? " " + *snapshot_id : std::string();
    return "[TORLU snapshot" + id_part + "] Reopened " + std::to_string(opened.size()) +
           " item(s): " + join_locations(opened);
}

}  // namespace

std::expected<RestoreResult, std::string> restore_snapshot(
    Context& context, const std::vector<std::string>& uris,
    const std::optional<std::string>& thread_id, const std::optional<std::string>& snapshot_id) {
    std::vector<std::string> opened;
    // Blank entries take their place among the first eight all the same.
    for (std::size_t index = 0; index < uris.size() && index < kMaxSnapshotEntries; ++index) {
        const std::string_view location = text::trim(uris[index]);
        if (location.empty() || !is_reachable_location(location)) {
            continue;
        }
        if (context.opener.open(location)) {
            opened.emplace_back(location);
        }
    }
    if (opened.empty()) {
        if (thread_id && !thread_id->empty()) {
            return restore_workspace(context, *thread_id, snapshot_id);
        }
        return std::unexpected("No reopenable files or tabs were saved in this checkpoint.");
    }
    std::string summary = snapshot_summary(snapshot_id, opened);
    const bool copied = context.clipboard.write_text(summary).has_value();
    return RestoreResult{.threadId = thread_id.value_or(""),
                         .restoredCount = opened.size(),
                         .clipboardCopied = copied,
                         .summary = std::move(summary)};
}

std::expected<void, std::string> open_single_uri(Context& context, const std::string& uri) {
    const std::string_view location = text::trim(uri);
    if (location.empty()) {
        return std::unexpected("Empty URI");
    }
    if (!is_reachable_location(location)) {
        return std::unexpected("Path or URL unavailable: " + std::string(location));
    }
    return context.opener.open(location);
}

}  // namespace torlu::store
