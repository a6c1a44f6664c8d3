#include "policy/policy_file.h"

#include <algorithm>

#include "platform/data_dir.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/private_folder.h"
#include "platform/utf8.h"
#include "records/json_form.h"
#include "records/strict_json.h"

namespace torlu::policy {

TORLU_RECORD_JSON(GatePolicy, requireApprovalExternal, shareActiveThreadOnly, autoRedactSecrets)

TORLU_RECORD_JSON(ExclusionRule, id, label, policy, removable)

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

std::string max_size_text() {
    return std::to_string(kMaxPolicyBytes >> 20) + " MiB";
}

// Why the file gives no policy: there is none yet (no file, or an empty one), or there is one
// that cannot be taken, which stays as it is until the user mends it.
struct NoStoredPolicy {
    bool missing = false;
    std::string text;
};

std::string left_as_it_is(const platform::Environment& env, std::string_view problem) {
    return "the policy file " + policy_path(env).string() + " " + std::string(problem) +
           "; it is left as it is";
}

// Memory that ran short is a passing failure, like an I/O error: the text may be fine.
NoStoredPolicy not_enough_memory(const platform::Environment& env) {
    return NoStoredPolicy{
        .text = left_as_it_is(env, "could not be read: " + std::string(kNotEnoughMemoryText))};
}

// The policy the file holds. Editors and other programs may put a byte-order mark before the
// text; it is read past, as blanks so that the places a parse error names stay those of the
// file. A file that is empty but for such a mark is as empty as one of no bytes.
std::expected<PolicyFile, NoStoredPolicy> read_stored_policy(const platform::Environment& env) {
    auto text = platform::read_regular_file(policy_path(env), kMaxPolicyBytes);
    if (!text) {
        switch (text.error().kind) {
            case platform::ReadFailure::Missing:
                return std::unexpected(NoStoredPolicy{.missing = true, .text = {}});
            case platform::ReadFailure::OutOfMemory:
                return std::unexpected(not_enough_memory(env));
            case platform::ReadFailure::TooLarge:
                return std::unexpected(NoStoredPolicy{
                    .text = left_as_it_is(env, "is larger than " + max_size_text())});
            default:
                return std::unexpected(NoStoredPolicy{.text = std::move(text.error().text)});
        }
    }
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text->starts_with(kByteOrderMark)) {
        text->replace(0, kByteOrderMark.size(), kByteOrderMark.size(), ' ');
        if (text->size() == kByteOrderMark.size()) {
            text->clear();
        }
    }
    if (text->empty()) {
        return std::unexpected(NoStoredPolicy{.missing = true, .text = {}});
    }
    if (const auto bad = platform::first_invalid_utf8(*text)) {
        return std::unexpected(NoStoredPolicy{
            .text = left_as_it_is(
                env, "does not parse: a byte that is not UTF-8 at byte " + std::to_string(*bad))});
    }
    auto parsed = parse_policy_text(*text);
    if (!parsed) {
        if (parsed.error() == kNotEnoughMemoryText) {
            return std::unexpected(not_enough_memory(env));
        }
        return std::unexpected(
            NoStoredPolicy{.text = left_as_it_is(env, "does not parse: " + parsed.error())});
    }
    return std::move(*parsed);
}

// Loading for a writer: only a file that is not there (or empty) gives the defaults, which the
// change then writes out. Any other file is the user's policy even when it cannot be taken (a
// broken text, a passing I/O failure, too little memory, too large, not a regular file): the
// change is refused and the file kept, never replaced by the defaults.
std::expected<PolicyFile, std::string> load_policy_for_change(const platform::Environment& env) {
    auto stored = read_stored_policy(env);
    if (stored) {
        return std::move(*stored);
    }
    if (stored.error().missing) {
        return default_policy(env);
    }
    return std::unexpected(std::move(stored.error().text));
}

std::expected<void, std::string> create_data_folder(const platform::Environment& env) {
    return platform::create_private_folders(platform::app_data_dir(env));
}

// Load, change, save; the caller holds `policy_lock` and the lock file's lock.
std::expected<PolicyFile, std::string> change_while_locked(
    const platform::Environment& env, const std::function<void(PolicyFile&)>& change) {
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

std::string stayed_locked_text(std::chrono::milliseconds wait) {
    return "still locked by another writer after " + std::to_string(wait.count()) + " ms";
}

}  // namespace

std::expected<void, std::string> check_policy_value(std::string_view name, std::string_view value,
                                                    std::size_t max_bytes) {
    if (value.size() <= max_bytes) {
        return {};
    }
    return std::unexpected("`" + std::string(name) + "` is " + std::to_string(value.size()) +
                           " bytes long, more than the " + std::to_string(max_bytes) +
                           " a policy takes; nothing was changed");
}

fs::path policy_path(const platform::Environment& env) {
    return platform::app_data_dir(env) / "collector-policy.json";
}

fs::path policy_lock_path(const platform::Environment& env) {
    return platform::app_data_dir(env) / "collector-policy.json.lock";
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
    auto stored = read_stored_policy(env);
    return stored ? std::move(*stored) : default_policy(env);
}

std::expected<void, std::string> save_policy(const platform::Environment& env,
                                             const PolicyFile& policy) {
    const std::string text = policy_to_text(policy);
    if (text.size() > kMaxPolicyBytes) {
        return std::unexpected("the policy would be larger than " + max_size_text() +
                               ", more than it can be read back; nothing was changed");
    }
    if (auto created = create_data_folder(env); !created) {
        return created;
    }
    const fs::path path = policy_path(env);
    if (auto writable = platform::check_writable_if_present(path); !writable) {
        return writable;
    }
    // Replace, so a torn write can never reset the policy. Only where the file system refuses
    // the rename itself does the text go in place; any other failure (a full disk above all)
    // leaves the old file as it was.
    auto replaced = platform::replace_file(path, text, /*owner_only=*/true);
    if (replaced) {
        return {};
    }
    if (!replaced.error().only_rename_refused) {
        return std::unexpected(std::move(replaced.error().text));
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
    if (auto created = create_data_folder(env); !created) {
        return std::unexpected(created.error());
    }
    // Other processes (the runner, a second program) change the file too: the change from
    // reading to writing is theirs or ours, never both.
    auto file_lock = platform::lock_file(policy_lock_path(env));
    if (!file_lock) {
        return std::unexpected(file_lock.error());
    }
    return change_while_locked(env, change);
}

std::expected<PolicyFile, std::string> change_policy_within(
    AppState& state, const platform::Environment& env, std::chrono::milliseconds wait,
    const std::function<void(PolicyFile&)>& change) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto lock = state.policy_lock.lock_within(wait);
    if (!lock) {
        return std::unexpected(stayed_locked_text(wait));
    }
    if (!*lock) {
        return std::unexpected(lock->error());
    }
    if (auto created = create_data_folder(env); !created) {
        return std::unexpected(created.error());
    }
    const auto left = std::max(std::chrono::milliseconds(0),
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now()));
    auto file_lock = platform::lock_file_within(policy_lock_path(env), left);
    if (!file_lock) {
        if (file_lock.error().failure == platform::LockFailure::Busy) {
            return std::unexpected(stayed_locked_text(wait));
        }
        return std::unexpected(std::move(file_lock.error().text));
    }
    return change_while_locked(env, change);
}

}  // namespace torlu::policy
