#include <string>

#include "platform/file_replace.h"
#include "platform/utf8.h"
#include "records/json.h"
#include "store/threads/open_threads.h"
#include "store/work_memory_commands.h"

namespace torlu::store {
namespace {

constexpr std::int64_t kMaxExportedThreads = 200;

// Keys sort byte-wise in `Json`, so the layout does not depend on the insertion order.
Json ledger_value(Context& context, const std::vector<WorkThread>& threads) {
    Json ledger = Json::object();
    ledger["exported_at_utc"] = context.clock.now_unix();
    ledger["version"] = "2.1.3";
    ledger["encryption"] = "local-dpapi-wal-snapshot";
    Json list = Json::array();
    for (const WorkThread& thread : threads) {
        list.push_back(to_sorted_json(thread));
    }
    ledger["threads"] = std::move(list);
    return ledger;
}

std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xF0) {
        return 4;
    }
    return lead >= 0xE0 ? 3 : 2;
}

// A path is bytes here; a byte that starts no valid UTF-8 sequence is shown as U+FFFD.
std::string path_text(const std::filesystem::path& path) {
    const std::string_view bytes = path.native();
    std::string shown;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view sequence =
            bytes.substr(at, utf8_sequence_length(static_cast<unsigned char>(bytes[at])));
        if (platform::is_valid_utf8(sequence)) {
            shown += sequence;
            at += sequence.size();
        } else {
            shown += "\xEF\xBF\xBD";
            ++at;
        }
    }
    return shown;
}

}  // namespace

std::expected<std::string, std::string> export_encrypted_ledger(Context& context) {
    const std::int64_t now = context.clock.now_unix();
    const std::filesystem::path path =
        context.database.app_data_dir() / ("torlu-export-" + std::to_string(now) + ".json");
    const std::vector<WorkThread> threads = query_open_threads(context, kMaxExportedThreads, 0.0);
    const std::string text = to_pretty_text(ledger_value(context, threads));
    // Readers see no half-written file, and the threads' titles and locations stay the user's.
    if (auto written = platform::replace_file_atomically(path, text, /*owner_only=*/true);
        !written) {
        return std::unexpected(written.error());
    }
    return path_text(path);
}

}  // namespace torlu::store
