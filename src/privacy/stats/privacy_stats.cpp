/*
 * Builds the privacy page's figures from the shared database over one connection. Per-reason drop
 * counters from privacy_audit_counts are laid out in the fixed order of the known reason codes,
 * each with a label, alongside a saturating total. The blocked app and domain lists are parsed
 * from the settings row's JSON texts. Only a failure to open the database is reported: unreadable
 * counter rows are skipped, and unreadable lists read as empty.
 */
#include "privacy/stats/privacy_stats.h"

#include <limits>

#include "records/text.h"
#include "store/database.h"
#include "store/json_list_column.h"

namespace torlu::privacy {
namespace {

constexpr std::string_view kCountersQuery =
    "SELECT reason, dropped_count, last_event_utc FROM privacy_audit_counts";
constexpr std::string_view kBlockedListsQuery =
    "SELECT blocked_apps_json, blocked_domains_json FROM user_settings WHERE id = 1 LIMIT 1";
constexpr std::string_view kEmptyList = "[]";

// Pairs a reason code stored in the counters with the label shown for it.
struct ReasonLabel {
    std::string_view code;
    std::string_view label;
};

// Searched linearly by privacy_reason_label; a code absent from this table gets the generic label.
constexpr std::array<ReasonLabel, 8> kLabels = {{
    {"password_field", "Password Fields"},
    {"password_manager", "Password Managers"},
    {"incognito_window", "Private Windows"},
    {"banking_domain", "Banking Domains"},
    {"secret_file", "Secret Files (.env/.pem)"},
    {"redacted_secret_token", "Redacted Tokens"},
    {"user_blocked_app", "Blocked Apps"},
    {"user_blocked_domain", "Blocked Websites"},
}};

store::DbResult<std::string> utf8_text(const store::Statement& statement, int column) {
    auto text = statement.column_text(column);
    // A text that is present but not valid UTF-8 becomes an error naming the column, for example
    // "Invalid UTF-8 text at index: 1".
    if (text && !text::is_valid_utf8(*text)) {
        return std::unexpected("Invalid UTF-8 text at index: " + std::to_string(column));
    }
    return text;
}

// A row that does not read whole is skipped; a failing step ends the reading with what was
// read so far. None of it is an error for the caller.
ReasonCounters read_counters(store::Connection& connection) {
    ReasonCounters counters;
    auto statement = connection.prepare(kCountersQuery);
    if (!statement) {
        return counters;
    }
    auto walked = store::for_each_row(*statement, [&](const store::Statement& row) {
        auto reason = utf8_text(row, 0);
        auto dropped = row.column_int64(1);
        auto last_event = row.column_int64(2);
        if (reason && dropped && last_event) {
            // A reason repeated across rows keeps the last row read, since the assignment replaces
            // the earlier entry.
            counters[std::move(*reason)] = ReasonCounter{*dropped, *last_event};
        }
    });
    (void)walked;  // the counters read before a failed step stand
    return counters;
}

std::pair<std::string, std::string> blocked_list_texts(store::Connection& connection) {
    auto statement = connection.prepare(kBlockedListsQuery);
    if (statement) {
        if (auto texts = read_blocked_lists_row(*statement)) {
            return std::move(*texts);
        }
    }
    // Any failure (prepare, no row, a step error, invalid UTF-8) leaves both lists as an empty
    // JSON array.
    return {std::string(kEmptyList), std::string(kEmptyList)};
}

// Counters are the collector's to write; a sum past the 64-bit range stays at that end, whichever
// it is, instead of wrapping into a nonsense total, and later counts do not move it off again
// (a total that once overflowed has no meaningful remainder to subtract from).
std::int64_t saturating_add(std::int64_t total, std::int64_t count) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // For example, a total at the maximum plus -5 stays at the maximum.
    if (total == kMax || total == kMin) {
        return total;
    }
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(total, count, &sum)) {
        return sum;
    }
    // Addition overflows only when count has the same sign as total, so count's sign tells which
    // end was crossed; for example, max - 1 plus 5 gives max.
    return count > 0 ? kMax : kMin;
}

}  // namespace

std::string_view privacy_reason_label(std::string_view code) {
    for (const auto& entry : kLabels) {
        if (entry.code == code) {
            return entry.label;
        }
    }
    return "Protected Activity";
}

std::vector<PrivacyReasonCount> build_privacy_audit_rows(std::span<const std::string_view> codes,
                                                         const ReasonCounters& counters,
                                                         std::int64_t& total) {
    std::vector<PrivacyReasonCount> rows;
    // Produces one row per requested code, in the codes' order, whether or not the counters hold
    // that code.
    rows.reserve(codes.size());
    for (const std::string_view code : codes) {
        const auto found = counters.find(std::string(code));
        // A code with no counter row gets a default-constructed ReasonCounter.
        const ReasonCounter counter = found == counters.end() ? ReasonCounter{} : found->second;
        // The total accumulates onto the caller's value and is not reset here; get_privacy_stats
        // passes the field of a freshly made PrivacyStats.
        total = saturating_add(total, counter.dropped_count);
        rows.push_back(PrivacyReasonCount{
            .reason = std::string(code),
            .label = std::string(privacy_reason_label(code)),
            .droppedCount = counter.dropped_count,
            .lastEventUtc = counter.last_event_utc,
        });
    }
    return rows;
}

store::DbResult<std::pair<std::string, std::string>> read_blocked_lists_row(
    store::Statement& statement) {
    // Reads only the first row. No row is an error carrying the store's no-rows text, so it stays
    // distinct from lists that are merely empty.
    auto row = statement.step();
    if (!row) {
        return std::unexpected(row.error());
    }
    if (!*row) {
        return std::unexpected(std::string(store::kNoRowsText));
    }
    auto apps = utf8_text(statement, 0);
    if (!apps) {
        return std::unexpected(apps.error());
    }
    auto domains = utf8_text(statement, 1);
    if (!domains) {
        return std::unexpected(domains.error());
    }
    return std::pair{std::move(*apps), std::move(*domains)};
}

std::expected<PrivacyStats, std::string> get_privacy_stats(Context& context) {
    auto connection = context.database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    PrivacyStats stats;
    const ReasonCounters counters = read_counters(*connection);
    // Only codes in kPrivacyReasonCodes are shown; counters read for any other code do not appear.
    stats.reasons = build_privacy_audit_rows(kPrivacyReasonCodes, counters, stats.totalBlocked);
    const auto [apps, domains] = blocked_list_texts(*connection);
    stats.blockedApps = store::parse_json_string_list(apps);
    stats.blockedDomains = store::parse_json_string_list(domains);
    return stats;
}

}  // namespace torlu::privacy
