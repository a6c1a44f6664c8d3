/*
 * Builds the vault view from a loaded policy plus a few facts gathered from disk and the database.
 * vault_surroundings probes two files in the data folder and measures the database;
 * build_vault_policy copies the policy's fields, renames older exclusion wordings and derives the
 * assistant count. get_vault_policy joins both on a fresh load of the policy.
 */
#include "privacy/vault/vault_policy.h"

#include <filesystem>

#include "platform/data_dir.h"
#include "privacy/health/database_size.h"

namespace torlu::privacy {
namespace {

namespace fs = std::filesystem;

// Present means the file's metadata can be read; any failure counts as absent.
bool is_present(const fs::path& path) {
    // The error_code overload keeps a permission or path failure from throwing; it reads as absent
    // instead.
    std::error_code error;
    const auto status = fs::status(path, error);
    return !error && fs::exists(status);
}

std::vector<std::string> redaction_checks() {
    return {"Passwords & Credentials", "API Keys & Secrets", "Environment Variables",
            "Sensitive Personal Data"};
}

}  // namespace

// Only these two exact older strings are renamed; anything else, current wordings and empty text
// included, passes through as it is.
std::string_view current_exclusion_wording(std::string_view stored) {
    if (stored == "Auto-Redact") {
        return "Auto-Hidden";
    }
    if (stored == "Dropped Before Write") {
        return "Never Recorded";
    }
    return stored;
}

VaultPolicy build_vault_policy(const policy::PolicyFile& policy,
                               const VaultSurroundings& surroundings) {
    VaultPolicy vault;
    vault.privateShield = policy.collector_state == CollectorState::shield;
    vault.retentionDays = policy.retention_days;
    vault.cloudSyncEnabled = policy.cloud_sync_enabled;
    // Three when the sync secrets file exists or cloud sync is on, otherwise two.
    vault.connectedMcpCount =
        surroundings.sync_secrets_present || policy.cloud_sync_enabled ? 3 : 2;
    vault.sqliteMb = surroundings.sqlite_mb;
    // Set true whatever the policy holds.
    vault.dpapiBound = true;
    vault.redactionChecks = redaction_checks();
    vault.exclusions = policy.exclusions;
    // Rewrites the copies only; the policy passed in is const and keeps its stored wordings.
    for (auto& rule : vault.exclusions) {
        rule.policy = std::string(current_exclusion_wording(rule.policy));
    }
    vault.globalHotkey = policy.global_hotkey;
    vault.launchAtLogin = policy.launch_at_login;
    vault.chromeMv3Paired = surroundings.host_manifest_present;
    return vault;
}

VaultSurroundings vault_surroundings(Context& context) {
    // Always the application's data folder, never the folder of a database path override.
    const fs::path data_folder = platform::app_data_dir(context.env);
    return VaultSurroundings{
        .sync_secrets_present = is_present(data_folder / "sync-secrets.json"),
        .host_manifest_present = is_present(data_folder / "bin" / "com.orvane.torlu.host.json"),
        .sqlite_mb = database_size_mb(context.database),
    };
}

VaultPolicy get_vault_policy(Context& context) {
    return build_vault_policy(policy::load_policy(context.env), vault_surroundings(context));
}

}  // namespace torlu::privacy
