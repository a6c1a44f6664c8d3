#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "context/context.h"
#include "privacy/views/privacy_views.h"
#include "store/sqlite.h"

namespace torlu::privacy {

// The reasons the collector keeps activity out of the record, in the order they are reported.
inline constexpr std::array<std::string_view, 8> kPrivacyReasonCodes = {
    "password_field", "password_manager",      "incognito_window", "banking_domain",
    "secret_file",    "redacted_secret_token", "user_blocked_app", "user_blocked_domain",
};

// A reason's counters as the collector keeps them.
struct ReasonCounter {
    std::int64_t dropped_count = 0;
    std::int64_t last_event_utc = 0;
};
using ReasonCounters = std::unordered_map<std::string, ReasonCounter>;

// The display label of a reason code (exact match); any other code is "Protected Activity".
std::string_view privacy_reason_label(std::string_view code);

// One row per code, in the order given, with the code's counters or 0 and 0; adds each dropped
// count to `total`.
std::vector<PrivacyReasonCount> build_privacy_audit_rows(std::span<const std::string_view> codes,
                                                         const ReasonCounters& counters,
                                                         std::int64_t& total);

// The two list texts of the blocked-lists query's single row.
store::DbResult<std::pair<std::string, std::string>> read_blocked_lists_row(
    store::Statement& statement);

// Body of `get_privacy_stats`. Only a database that cannot be opened fails it; every other
// problem reads as zero counters or empty lists.
std::expected<PrivacyStats, std::string> get_privacy_stats(Context& context);

}  // namespace torlu::privacy
