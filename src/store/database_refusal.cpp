/*
 * Builds the sentences that name a database file and say it refused a change or could not be
 * opened. Each one starts with database_name. The reason passes through without_path, so the path
 * appears only once. database_refusal adds the policy's left-as-it-was ending to database_refused.
 */
#include "store/database_refusal.h"

#include "platform/path_text.h"
#include "policy/policy_file.h"

namespace torlu::store {

std::string database_name(const std::filesystem::path& database_path) {
    return "the database " + platform::path_to_utf8(database_path);
}

namespace {

// The reason without the ": <path>" an opener's text may end with.
std::string_view without_path(const std::filesystem::path& database_path, std::string_view reason) {
    const std::string path_suffix = ": " + platform::path_to_utf8(database_path);
    // The size check keeps a reason that is nothing but ": <path>" whole, so it never shrinks to
    // empty; with path /d.db, "locked: /d.db" becomes "locked".
    if (reason.size() > path_suffix.size() && reason.ends_with(path_suffix)) {
        reason.remove_suffix(path_suffix.size());
    }
    return reason;
}

}  // namespace

std::string database_refused(const std::filesystem::path& database_path, std::string_view reason) {
    return database_name(database_path) +
           " refused the change: " + std::string(without_path(database_path, reason));
}

std::string database_unopened(const std::filesystem::path& database_path, std::string_view reason) {
    return database_name(database_path) + " could not be opened (" +
           std::string(without_path(database_path, reason)) + ")";
}

std::string database_refusal(const std::filesystem::path& database_path, std::string_view reason) {
    return database_refused(database_path, reason) + "; " + std::string(policy::kLeftAsItWas);
}

}  // namespace torlu::store
