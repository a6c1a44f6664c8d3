/*
 * Reads and writes the single settings row, id 1, through fixed SQL texts. A read takes all twelve
 * columns and checks each one's storage class, then reports the first failure in select order. The
 * list columns hold JSON text that is parsed into string lists, and an empty watched list falls
 * back to the database's default folders. A save updates only the columns a page owns. In the same
 * statement it reads back the sync mode and the pause it left alone, so the caller can merge them
 * into its own copy.
 */
#include "store/settings_row.h"

#include <algorithm>

#include "records/json.h"
#include "store/json_list_column.h"

namespace torlu::store {
namespace {

constexpr std::string_view kSelectSettings =
    "SELECT onboarding_completed, capture_paused_until, watched_folders_json, blocked_apps_json, "
    "blocked_domains_json, brief_threshold, sync_mode, zero_knowledge_backup, account_email, "
    "tenant_id, device_name, updated_at FROM user_settings WHERE id = 1 LIMIT 1";

// The answer is 1 when any of the three account columns is set. When there is no row, the
// statement yields no row at all.
constexpr std::string_view kSelectNamesAccount =
    "SELECT IFNULL(sync_mode = 'pro_cloud' OR account_email <> '' OR tenant_id <> '', 0) "
    "FROM user_settings WHERE id = 1";

// The account columns (sync mode, e-mail, tenant) change only through sign-in and logout, and the
// pause only through the pause and the collector's state: a page saves the whole record from its
// last copy, which can predate a sign-in or a pause that finished since.
constexpr std::string_view kUpdateSettings =
    "UPDATE user_settings SET onboarding_completed = ?1, watched_folders_json = ?2, "
    "blocked_apps_json = ?3, blocked_domains_json = ?4, brief_threshold = ?5, "
    "zero_knowledge_backup = ?6, device_name = ?7, updated_at = ?8 "
    "WHERE id = 1 RETURNING sync_mode, capture_paused_until";

// A column that is not text, NULL included, is an error here, not an empty list.
DbResult<std::vector<std::string>> read_list_column(const Statement& statement, int index) {
    auto text = statement.column_text(index);
    if (!text) {
        return std::unexpected(text.error());
    }
    return parse_json_string_list(*text);
}

// The first failed read in column order, or null when every read worked.
template <typename... Results>
const std::string* first_error(const Results&... results) {
    // The fold walks the results from left to right. It keeps the first failure's error, and later
    // failures leave it as it is: when both `watched` and `email` fail, the error of `watched` is
    // returned. The pointer is valid only while the caller's results live.
    const std::string* error = nullptr;
    ((error = (error == nullptr && !results) ? &results.error() : error), ...);
    return error;
}

}  // namespace

DbResult<StoredRowState> write_settings(Connection& connection, const UserSettings& settings,
                                        std::int64_t now) {
    auto statement = connection.prepare(kUpdateSettings);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    const std::string watched = to_compact_text(Json(settings.watchedFolders));
    const std::string apps = to_compact_text(Json(settings.blockedApps));
    const std::string domains = to_compact_text(Json(settings.blockedDomains));
    // The value is clamped to the range 45 to 85: 30 becomes 45, 90 becomes 85, and 65 stays 65.
    const double threshold = std::min(std::max(settings.briefThreshold, 45.0), 85.0);
    // All eight binds run before any is checked, and the loop below returns the first failure in
    // parameter order.
    DbResult<void> bound[] = {
        statement->bind(1, std::int64_t{settings.onboardingCompleted ? 1 : 0}),
        statement->bind(2, std::string_view(watched)),
        statement->bind(3, std::string_view(apps)),
        statement->bind(4, std::string_view(domains)),
        statement->bind(5, threshold),
        statement->bind(6, std::int64_t{settings.zeroKnowledgeBackup ? 1 : 0}),
        statement->bind(7, std::string_view(settings.deviceName)),
        statement->bind(8, now),
    };
    for (auto& result : bound) {
        if (!result) {
            return std::unexpected(result.error());
        }
    }
    auto row = statement->step();
    if (!row) {
        return std::unexpected(row.error());
    }
    // No returned row means there is no row with id 1, so nothing was updated.
    if (!*row) {
        return std::unexpected(std::string(kNoRowsText));
    }
    auto sync_mode = statement->column_text(0);
    if (!sync_mode) {
        return std::unexpected(sync_mode.error());
    }
    auto paused_until = statement->column_int64(1);
    if (!paused_until) {
        return std::unexpected(paused_until.error());
    }
    // Step to the end so the update is complete before the statement is finalized.
    if (auto rest = statement->run(); !rest) {
        return std::unexpected(rest.error());
    }
    return StoredRowState{.sync_mode = std::move(*sync_mode), .paused_until = *paused_until};
}

DbResult<UserSettings> read_user_settings_row(Statement& statement, const Database& database) {
    // The statement must take no parameters. The text gives how many it does take.
    if (statement.parameter_count() != 0) {
        return std::unexpected("Wrong number of parameters passed to query. Got 0, needed " +
                               std::to_string(statement.parameter_count()));
    }
    auto row = statement.step();
    if (!row) {
        return std::unexpected(row.error());
    }
    // An empty settings table is reported with the shared no-rows text.
    if (!*row) {
        return std::unexpected(std::string(kNoRowsText));
    }
    UserSettings settings;
    // Every column is read before any is checked, so `first_error` can report the earliest failing
    // column in select order.
    auto onboarding = statement.column_int64(0);
    auto paused_until = statement.column_int64(1);
    auto watched = read_list_column(statement, 2);
    auto apps = read_list_column(statement, 3);
    auto domains = read_list_column(statement, 4);
    auto threshold = statement.column_double(5);
    auto sync_mode = statement.column_text(6);
    auto backup = statement.column_int64(7);
    auto email = statement.column_text(8);
    auto tenant = statement.column_text(9);
    auto device = statement.column_text(10);
    auto updated = statement.column_int64(11);
    if (const std::string* error =
            first_error(onboarding, paused_until, watched, apps, domains, threshold, sync_mode,
                        backup, email, tenant, device, updated)) {
        return std::unexpected(*error);
    }
    settings.onboardingCompleted = *onboarding != 0;
    settings.capturePausedUntil = *paused_until;
    settings.watchedFolders = std::move(*watched);
    // The default folders fill only the returned record. The stored row keeps its empty list.
    if (settings.watchedFolders.empty()) {
        settings.watchedFolders = database.default_watched_folders();
    }
    settings.blockedApps = std::move(*apps);
    settings.blockedDomains = std::move(*domains);
    settings.briefThreshold = *threshold;
    settings.syncMode = std::move(*sync_mode);
    settings.zeroKnowledgeBackup = *backup != 0;
    settings.accountEmail = std::move(*email);
    settings.tenantId = std::move(*tenant);
    settings.deviceName = std::move(*device);
    settings.updatedAt = *updated;
    return settings;
}

DbResult<bool> row_names_account(Connection& connection) {
    auto statement = connection.prepare(kSelectNamesAccount);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    auto names =
        read_first_row(*statement, [](const Statement& row) { return row.column_int64(0); });
    if (!names) {
        return std::unexpected(names.error());
    }
    // When there is no row, `read_first_row` yields no value, and `value_or(0)` counts that as no
    // account.
    return names->value_or(0) != 0;
}

// The statement is declared after the connection, so it is finalized before the connection is
// released to its pool or closed.
std::expected<UserSettings, std::string> get_settings(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto statement = connection->prepare(kSelectSettings);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    return read_user_settings_row(*statement, context.database);
}

}  // namespace torlu::store
