#include "policy/policy_file.h"

#include <cerrno>
#include <cstdio>

#include "platform/data_dir.h"
#include "platform/file_replace.h"
#include "platform/os_error.h"
#include "records/text.h"

namespace torlu::policy {
namespace {

namespace fs = std::filesystem;

bool cloud_sync_configured(const platform::Environment& env) {
    if (auto url = env.get("ORVANE_CLOUD_SYNC_URL"); url && !url->empty()) {
        return true;
    }
    // Only the marker's presence counts (a file or a folder); its content is never read.
    std::error_code error;
    const auto marker = fs::status(platform::app_data_dir(env) / "sync-secrets.json", error);
    return !error && fs::exists(marker);
}

// Loading for a writer: a missing or invalid file gives the defaults (the change then writes
// them out), but a file that exists and cannot be read is an error, so the user's policy is not
// replaced by the defaults because of a passing I/O failure.
std::expected<PolicyFile, std::string> load_policy_for_change(const platform::Environment& env) {
    auto text = platform::read_file(policy_path(env));
    if (!text) {
        std::error_code error;
        const bool missing = !fs::exists(policy_path(env), error) && !error;
        if (missing) {
            return default_policy(env);
        }
        return std::unexpected(text.error());
    }
    if (!text::is_valid_utf8(*text)) {
        return default_policy(env);
    }
    auto parsed = parse_policy_text(*text);
    return parsed ? *parsed : default_policy(env);
}

// A rename replaces a file whatever its own permissions say, so a policy the user made
// read-only would be overwritten anyway; it must refuse the save as a write in place would.
std::expected<void, std::string> existing_file_is_writable(const fs::path& path) {
    std::FILE* file = std::fopen(path.string().c_str(), "r+b");
    if (file == nullptr) {
        if (errno == ENOENT) {
            return {};
        }
        return std::unexpected(platform::last_os_error_text());
    }
    std::fclose(file);
    return {};
}

}  // namespace

fs::path policy_path(const platform::Environment& env) {
    return platform::app_data_dir(env) / "collector-policy.json";
}

PolicyFile default_policy(const platform::Environment& env) {
    PolicyFile policy;
    policy.cloud_sync_enabled = cloud_sync_configured(env);
    policy.primitives = {
        {"active_call_audio", false}, {"active_windows", true}, {"chrome_mv3", true},
        {"clipboard_history", true},  {"file_changes", true},   {"focus_cadence", true},
        {"visual_fallback", false},
    };
    policy.exclusions = {
        {"pw-mgrs", "Password Managers (1Password, Bitwarden)", "Auto-Hidden", false},
        {"incognito", "Private Browsing & Banking Sites", "Excluded", false},
        {"env-secrets", "Secret Key & Environment Files (.env, .pem, .key)", "Never Recorded",
         false},
    };
    return policy;
}

PolicyFile load_policy(const platform::Environment& env) {
    auto text = platform::read_file(policy_path(env));
    if (!text || !text::is_valid_utf8(*text)) {
        return default_policy(env);
    }
    auto parsed = parse_policy_text(*text);
    return parsed ? *parsed : default_policy(env);
}

std::expected<void, std::string> save_policy(const platform::Environment& env,
                                             const PolicyFile& policy) {
    const fs::path folder = platform::app_data_dir(env);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return std::unexpected(platform::os_error_text(error));
    }
    const std::string text = policy_to_text(policy);
    const fs::path path = policy_path(env);
    if (auto writable = existing_file_is_writable(path); !writable) {
        return writable;
    }
    // Replace, so a torn write can never reset the policy; write in place only when the
    // file system refuses the rename.
    if (platform::replace_file_atomically(path, text)) {
        return {};
    }
    return platform::write_file_in_place(path, text);
}

std::expected<PolicyFile, std::string> change_policy(
    AppState& state, const platform::Environment& env,
    const std::function<void(PolicyFile&)>& change) {
    auto lock = state.policy_lock.lock();
    if (!lock) {
        return std::unexpected(lock.error());
    }
    auto policy = load_policy_for_change(env);
    if (!policy) {
        return std::unexpected(policy.error());
    }
    change(*policy);
    if (auto saved = save_policy(env, *policy); !saved) {
        return std::unexpected(saved.error());
    }
    return std::move(*policy);
}

}  // namespace torlu::policy
