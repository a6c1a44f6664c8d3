#include "policy/policy_file.h"

#include <algorithm>
#include <new>
#include <optional>

#include "platform/data_dir.h"
#include "platform/file_lock.h"
#include "platform/file_replace.h"
#include "platform/path_text.h"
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

// Why the file gives no policy: there is none yet (no file, an empty one, or one of blanks only),
// or there is one that cannot be taken, which stays as it is until the user mends it.
struct NoStoredPolicy {
    bool missing = false;
    std::string text;
};

NoStoredPolicy cannot_take(const platform::Environment& env, std::string_view problem) {
    return NoStoredPolicy{.text = policy_refusal(env, problem)};
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Editors and other programs may put a byte-order mark before the text; it is read past, as
// blanks, so that the places a parse error names stay those of the file. Answers whether there
// was one.
bool blank_out_byte_order_mark(std::string& text) {
    if (!text.starts_with(kByteOrderMark)) {
        return false;
    }
    text.replace(0, kByteOrderMark.size(), kByteOrderMark.size(), ' ');
    return true;
}

// A file of JSON blanks alone (`echo > file` leaves a line feed) holds no policy, as an empty
// one does.
bool holds_only_blanks(std::string_view text) {
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

NoStoredPolicy unreadable(const platform::Environment& env, platform::FileReadError error) {
    switch (error.kind) {
        case platform::ReadFailure::Missing:
            return NoStoredPolicy{.missing = true, .text = {}};
        case platform::ReadFailure::OutOfMemory:
            // A passing failure, like an I/O error: the text may be fine.
            return cannot_take(env, "could not be read: " + std::string(kNotEnoughMemoryText));
        case platform::ReadFailure::TooLarge:
            return cannot_take(env, "is larger than " + max_size_text());
        case platform::ReadFailure::NotRegular:
            return cannot_take(env, "is not a regular file");
        case platform::ReadFailure::Failed:
            break;
    }
    return cannot_take(env, "could not be read: " + error.text);
}

// The policy the file holds, with the file's bytes as they were read.
struct StoredPolicy {
    PolicyFile policy;
    std::string text;
};

std::expected<StoredPolicy, NoStoredPolicy> read_stored_policy(const platform::Environment& env) {
    auto text = platform::read_regular_file(policy_path(env), kMaxPolicyBytes);
    if (!text) {
        return std::unexpected(unreadable(env, std::move(text.error())));
    }
    const bool had_byte_order_mark = blank_out_byte_order_mark(*text);
    if (holds_only_blanks(*text)) {
        return std::unexpected(NoStoredPolicy{.missing = true, .text = {}});
    }
    if (const auto bad = platform::first_invalid_utf8(*text)) {
        return std::unexpected(cannot_take(
            env, "does not parse: a byte that is not UTF-8 at byte " + std::to_string(*bad)));
    }
    auto parsed = parse_policy_text(*text);
    if (!parsed) {
        if (parsed.error() == kNotEnoughMemoryText) {
            return std::unexpected(
                cannot_take(env, "could not be read: " + std::string(kNotEnoughMemoryText)));
        }
        return std::unexpected(cannot_take(env, "does not parse: " + parsed.error()));
    }
    if (had_byte_order_mark) {
        text->replace(0, kByteOrderMark.size(), kByteOrderMark);
    }
    return StoredPolicy{.policy = std::move(*parsed), .text = std::move(*text)};
}

// The policy a writer starts from, and the file's bytes when the file held it (none when it was
// missing).
struct LoadedPolicy {
    PolicyFile policy;
    std::optional<std::string> stored_text;
};

// Loading for a writer: only a file that is not there (or holds nothing) gives the defaults,
// which the change then writes out. Any other file is the user's policy even when it cannot be
// taken (a broken text, a passing I/O failure, too little memory, too large, not a regular file):
// the change is refused and the file kept, never replaced by the defaults.
std::expected<LoadedPolicy, std::string> load_policy_for_change(const platform::Environment& env) {
    auto stored = read_stored_policy(env);
    if (stored) {
        return LoadedPolicy{.policy = std::move(stored->policy),
                            .stored_text = std::move(stored->text)};
    }
    if (stored.error().missing) {
        return LoadedPolicy{.policy = default_policy(env), .stored_text = std::nullopt};
    }
    return std::unexpected(std::move(stored.error().text));
}

std::expected<void, std::string> create_data_folder(const platform::Environment& env) {
    auto created = platform::create_private_folders(platform::app_data_dir(env));
    if (!created) {
        return std::unexpected(policy_refusal(env, "could not be written: " + created.error()));
    }
    return {};
}

// Replace, so a torn write can never reset the policy. Only where the file system refuses the
// rename itself does the text go in place; any other failure (a full disk above all) leaves the
// old file as it was. The error is the system's text.
std::expected<void, std::string> write_policy_text(const fs::path& path, const std::string& text) {
    if (auto writable = platform::check_writable_if_present(path); !writable) {
        return writable;
    }
    auto replaced = platform::replace_file(path, text, /*owner_only=*/true);
    if (replaced) {
        return {};
    }
    if (!replaced.error().only_rename_refused) {
        return std::unexpected(std::move(replaced.error().text));
    }
    return platform::write_file_in_place(path, text);
}

// Puts the file back as a change found it, once its step could not follow: its very bytes (the
// members and the layout of another writer included), or no file where there was none. The error
// is the system's text.
std::expected<void, std::string> put_back(const platform::Environment& env,
                                          const LoadedPolicy& before) {
    if (before.stored_text) {
        return write_policy_text(policy_path(env), *before.stored_text);
    }
    std::error_code error;
    fs::remove(policy_path(env), error);
    if (error) {
        return std::unexpected("could not be removed: " + error.message());
    }
    return {};
}

// A step that memory runs short for as it commits has not committed: it is dropped, undone, and
// the file is put back like after any other failed commit (the memory reserve, given back where
// memory ran out, leaves room for that).
std::expected<void, std::string> commit_step(PolicyStep& step) {
    try {
        return step.commit();
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("not enough memory to store the change"));
    }
}

// The answer to a step that could not commit after the file was saved. Put back, the file and
// the step's store are both as they were; where the file could not be put back (a full disk), it
// keeps the change, which is what the collector follows, and the store is brought in line with it
// later: the answer says so rather than that anything was left as it was.
std::string commit_refused(const platform::Environment& env, const PolicyStep& step,
                           std::string_view reason,
                           const std::expected<void, std::string>& restored) {
    if (restored) {
        return step.refusal(reason) + "; " + std::string(kLeftAsItWas);
    }
    return step.refusal(reason) + ", and the collector policy file " +
           platform::path_to_utf8(policy_path(env)) + " could not be put back as it was (" +
           restored.error() + "): the file keeps the change, which the collector follows, and " +
           step.store_name() + " will be brought in line with it when it next opens";
}

// Load, change, save, commit the step; the caller holds `policy_lock` and the lock file's lock.
// A file made anew carries the state `new_file_state` gives, when there is one.
std::expected<PolicyFile, std::string> change_while_locked(const platform::Environment& env,
                                                           const NewFileState* new_file_state,
                                                           const StepEdit& edit) {
    auto loaded = load_policy_for_change(env);
    if (!loaded) {
        return std::unexpected(loaded.error());
    }
    PolicyFile policy = loaded->policy;
    if (!loaded->stored_text && new_file_state != nullptr) {
        auto kept_state = (*new_file_state)();
        if (!kept_state) {
            return std::unexpected(std::move(kept_state.error()));
        }
        policy.collector_state = *kept_state;
    }
    auto step = edit(policy);
    if (!step) {
        return std::unexpected(std::move(step.error()));
    }
    if (*step == nullptr) {
        // Nothing can be refused after the save: the old text is not kept through it.
        loaded->stored_text.reset();
    }
    if (auto saved = save_policy(env, policy); !saved) {
        return std::unexpected(saved.error());
    }
    if (*step == nullptr) {
        return policy;
    }
    if (auto committed = commit_step(**step); !committed) {
        const auto restored = put_back(env, *loaded);
        return std::unexpected(commit_refused(env, **step, committed.error(), restored));
    }
    return policy;
}

std::string stayed_locked(const platform::Environment& env, std::chrono::milliseconds wait) {
    return policy_refusal(
        env, ": still locked by another writer after " + std::to_string(wait.count()) + " ms");
}

// How long a writer waits for another process's hold of the lock file: `wait` from when its
// change was asked for, less what the changes queued before it waited for that hold meanwhile
// (the application's own earlier work does not count); `wait` for a writer outside the changes'
// turns. Never less than one attempt.
std::chrono::milliseconds lock_file_patience(const AppState& state,
                                             std::chrono::milliseconds wait) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        state.change_waits.left_of(ChangeWaits::Hold::policy_file, wait));
}

// The lock file's lock, waited for at most `patience`, and no longer once the application quits
// (after one attempt); the time it takes counts as waited for another process.
std::expected<std::unique_ptr<platform::FileLock>, platform::LockError> lock_file_in_turn(
    AppState& state, const fs::path& path, std::chrono::milliseconds patience) {
    const ChangeWaits::PolicyFileWait counted(state.change_waits);
    return platform::lock_file_within(path, patience, std::chrono::milliseconds(20),
                                      &state.shutting_down);
}

// Runs `body` holding `policy_lock` and the lock file's lock, each waited for at most `wait`; a
// lock not had in time refuses with the answer every writer gives.
template <typename Body>
auto with_policy_locks(AppState& state, const platform::Environment& env,
                       std::chrono::milliseconds wait, const Body& body) -> decltype(body()) {
    // Held only by this process's own writers, each for a bounded time.
    auto lock = state.policy_lock.lock_within(wait);
    if (!lock) {
        return std::unexpected(stayed_locked(env, wait));
    }
    if (!*lock) {
        return std::unexpected(lock->error());
    }
    if (auto created = create_data_folder(env); !created) {
        return std::unexpected(created.error());
    }
    // Other processes (the runner, a second program) change the file too: the change from
    // reading to writing is theirs or ours, never both. A holder that keeps the lock (a runner
    // stopped in a terminal, a write hung on a network folder) is given up on, so no writer
    // waits without end.
    auto file_lock =
        lock_file_in_turn(state, policy_lock_path(env), lock_file_patience(state, wait));
    if (!file_lock) {
        switch (file_lock.error().failure) {
            case platform::LockFailure::GivenUp:
                return std::unexpected(std::string(kNotMadeAtQuit));
            case platform::LockFailure::Busy:
                return std::unexpected(stayed_locked(env, wait));
            case platform::LockFailure::Failed:
                break;
        }
        return std::unexpected(
            policy_refusal(env, "could not be locked: " + file_lock.error().text));
    }
    return body();
}

std::expected<PolicyFile, std::string> change_within(AppState& state,
                                                     const platform::Environment& env,
                                                     std::chrono::milliseconds wait,
                                                     const NewFileState* new_file_state,
                                                     const StepEdit& edit) {
    return with_policy_locks(state, env, wait,
                             [&] { return change_while_locked(env, new_file_state, edit); });
}

// Edits with a change that makes no step.
StepEdit without_step(const std::function<void(PolicyFile&)>& change) {
    return [&change](PolicyFile& policy) -> StepResult {
        change(policy);
        return nullptr;
    };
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
    return stored ? std::move(stored->policy) : default_policy(env);
}

std::optional<PolicyFile> load_stored_policy(const platform::Environment& env) {
    auto stored = read_stored_policy(env);
    if (!stored) {
        return std::nullopt;
    }
    return std::move(stored->policy);
}

std::string policy_refusal(const platform::Environment& env, std::string_view problem) {
    const bool joins_with_colon = problem.starts_with(':');
    return "the collector policy file " + platform::path_to_utf8(policy_path(env)) +
           (joins_with_colon ? "" : " ") + std::string(problem) + "; it is left as it is";
}

std::expected<void, std::string> save_policy(const platform::Environment& env,
                                             const PolicyFile& policy) {
    const std::string text = policy_to_text(policy);
    if (text.size() > kMaxPolicyBytes) {
        return std::unexpected(policy_refusal(
            env, "would be larger than " + max_size_text() + ", more than it can be read back"));
    }
    if (auto created = create_data_folder(env); !created) {
        return created;
    }
    auto written = write_policy_text(policy_path(env), text);
    if (!written) {
        return std::unexpected(policy_refusal(env, "could not be written: " + written.error()));
    }
    return {};
}

std::expected<PolicyFile, std::string> change_policy(
    AppState& state, const platform::Environment& env,
    const std::function<void(PolicyFile&)>& change) {
    return change_policy_within(state, env, kPolicyLockWait, change);
}

std::expected<PolicyFile, std::string> change_policy_with_step(AppState& state,
                                                               const platform::Environment& env,
                                                               const StepEdit& edit) {
    return change_within(state, env, kPolicyLockWait, nullptr, edit);
}

std::expected<PolicyFile, std::string> change_policy_within(
    AppState& state, const platform::Environment& env, std::chrono::milliseconds wait,
    const std::function<void(PolicyFile&)>& change) {
    return change_within(state, env, wait, nullptr, without_step(change));
}

std::expected<PolicyFile, std::string> change_policy(
    AppState& state, const platform::Environment& env, const NewFileState& new_file_state,
    const std::function<void(PolicyFile&)>& change) {
    return change_within(state, env, kPolicyLockWait, &new_file_state, without_step(change));
}

std::expected<PolicyFile, std::string> change_policy_with_step(AppState& state,
                                                               const platform::Environment& env,
                                                               const NewFileState& new_file_state,
                                                               const StepEdit& edit) {
    return change_within(state, env, kPolicyLockWait, &new_file_state, edit);
}

bool policy_missing(const platform::Environment& env) {
    auto text = platform::read_regular_file(policy_path(env), kMaxPolicyBytes);
    if (!text) {
        return text.error().kind == platform::ReadFailure::Missing;
    }
    (void)blank_out_byte_order_mark(*text);
    return holds_only_blanks(*text);
}

std::expected<std::optional<CollectorState>, std::string> restore_missing_policy(
    AppState& state, const platform::Environment& env, std::chrono::milliseconds wait,
    const NewFileState& new_file_state) {
    using Restored = std::expected<std::optional<CollectorState>, std::string>;
    return with_policy_locks(state, env, wait, [&]() -> Restored {
        // Looked at again now that no other writer can make the file meanwhile.
        if (!policy_missing(env)) {
            return std::nullopt;
        }
        auto kept_state = new_file_state();
        if (!kept_state) {
            return std::unexpected(std::move(kept_state.error()));
        }
        if (*kept_state == CollectorState::live) {
            return std::nullopt;
        }
        PolicyFile policy = default_policy(env);
        policy.collector_state = *kept_state;
        if (auto saved = save_policy(env, policy); !saved) {
            return std::unexpected(saved.error());
        }
        return *kept_state;
    });
}

}  // namespace torlu::policy
