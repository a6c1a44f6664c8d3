#include "store/history/export_ledger.h"

#include <new>
#include <string>

#include "platform/file_replace.h"
#include "platform/path_text.h"
#include "platform/private_folder.h"
#include "records/json.h"
#include "records/json_form.h"
#include "store/threads/open_threads.h"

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

// A file error says where, so that the user can tell which folder to look at.
std::string error_naming_path(const std::string& error, const std::filesystem::path& where) {
    return error + ": " + platform::path_to_utf8(where);
}

// A failure before the export was made says so, with the path it would have had.
std::string nothing_written(const std::string& error, const std::filesystem::path& path) {
    return error_naming_path(error + "; no file was written", path);
}

std::expected<void, std::string> write_export(Context& context, const std::filesystem::path& folder,
                                              const std::filesystem::path& path) {
    // A backup that silently holds no threads would pass for a whole one: a database that cannot
    // be read fails the export, and no file is written.
    auto threads = read_open_threads(context, kMaxExportedThreads, 0.0);
    if (!threads) {
        return std::unexpected(nothing_written(threads.error(), path));
    }
    const std::string text = to_pretty_text(ledger_value(context, *threads));
    // With the database kept elsewhere, nothing may have made the data folder yet; made here, it
    // is the user's alone like every folder the application makes.
    if (auto made = platform::create_private_folders(folder); !made) {
        return std::unexpected(error_naming_path(made.error(), folder));
    }
    // Readers see no half-written file, and the threads' titles and locations stay the user's.
    if (auto written = platform::replace_file_atomically(path, text, /*owner_only=*/true);
        !written) {
        return std::unexpected(error_naming_path(written.error(), path));
    }
    return {};
}

}  // namespace

std::expected<std::string, std::string> export_encrypted_ledger(Context& context) {
    const std::int64_t now = context.clock.now_unix();
    const std::filesystem::path folder = context.database.app_data_dir();
    const std::filesystem::path path = folder / ("torlu-export-" + std::to_string(now) + ".json");
    // Made before the file: once it is written, nothing here asks for memory, and the export is
    // answered with its path exactly when it was written.
    std::string answer = platform::path_to_utf8(path);
    try {
        if (auto written = write_export(context, folder, path); !written) {
            return std::unexpected(std::move(written.error()));
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected(nothing_written("not enough memory to build the export", path));
    }
    return answer;
}

}  // namespace torlu::store
