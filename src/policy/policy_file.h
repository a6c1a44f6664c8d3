#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_state.h"
#include "platform/environment.h"
#include "policy/file_collector_state.h"
#include "records/json_decode.h"
#include "records/record_json.h"

namespace torlu::policy {

// Approval gates for assistants; camelCase keys everywhere, the file included.
struct GatePolicy {
    bool requireApprovalExternal = true;
    bool shareActiveThreadOnly = true;
    bool autoRedactSecrets = true;
    bool operator==(const GatePolicy&) const = default;
};
TORLU_DECLARE_RECORD_JSON(GatePolicy)

struct ExclusionRule {
    std::string id;
    std::string label;
    std::string policy;
    bool removable = false;
    bool operator==(const ExclusionRule&) const = default;
};
TORLU_DECLARE_RECORD_JSON(ExclusionRule)

// The collector policy file, `collector-policy.json` in the data folder: how the application
// configures the collector, which reads it at its own times.
struct PolicyFile {
    FileCollectorState collector_state;
    bool cloud_sync_enabled = false;
    std::uint32_t retention_days = 30;
    std::string global_hotkey = "Ctrl + K";
    bool launch_at_login = true;
    bool morning_report_enabled = true;
    std::map<std::string, bool> primitives;  // ordered by id, as the file lists them
    GatePolicy gate_policies;
    std::vector<ExclusionRule> exclusions;
    bool operator==(const PolicyFile&) const = default;
};

// The largest policy file the reader takes. The writers hold to it as well: a change whose file
// would be larger is refused, so no change can leave a file that reads as the default policy.
inline constexpr std::size_t kMaxPolicyBytes = std::size_t{1} << 20;
// Far longer than any real capture source or rule id, hotkey, label or wording, and far too short
// for a few changes to fill the file.
inline constexpr std::size_t kMaxPolicyIdBytes = 256;
inline constexpr std::size_t kMaxPolicyTextBytes = 1024;

// The refusal of a value longer than `max_bytes`, naming it by `name`.
std::expected<void, std::string> check_policy_value(std::string_view name, std::string_view value,
                                                    std::size_t max_bytes);

std::filesystem::path policy_path(const platform::Environment& env);
// The sibling file whose lock every process holds while it changes the policy.
std::filesystem::path policy_lock_path(const platform::Environment& env);

// The default policy; `cloud_sync_enabled` is worked out from ORVANE_CLOUD_SYNC_URL and the
// `sync-secrets.json` marker at each call.
PolicyFile default_policy(const platform::Environment& env);

// The policy the file holds, or none where it gives none (missing, unreadable or invalid, as
// `load_policy` tells them): for a look that must not take the defaults for the user's choice.
// Writes nothing, and never waits.
std::optional<PolicyFile> load_stored_policy(const platform::Environment& env);

// Never fails: a missing, unreadable or invalid file gives the default policy, and so does a file
// over kMaxPolicyBytes or anything but a regular file at the path. A leading byte-order mark is
// read past, and a file of blanks alone holds no policy. Writes nothing, and never waits.
PolicyFile load_policy(const platform::Environment& env);

// How long a writer waits for another writer of the file (a task of this process, or another
// process through the lock file) before it gives up and changes nothing.
inline constexpr std::chrono::milliseconds kPolicyLockWait{2000};

// A refusal of a change, naming the file once and saying it stayed as it was: "the collector
// policy file <path> <problem>; it is left as it is" (a problem that starts with ':' follows the
// path directly).
std::string policy_refusal(const platform::Environment& env, std::string_view problem);

// Rewrites the file whole (creating the data folder), replacing it atomically; a symbolic link at
// the path keeps leading to the file, which keeps its mode (a new file is its owner's alone). A
// text over kMaxPolicyBytes is refused. On failure the old file stays whole and the error is a
// `policy_refusal`.
std::expected<void, std::string> save_policy(const platform::Environment& env,
                                             const PolicyFile& policy);

// The one procedure for every change of the file: take `policy_lock` and the lock file's lock
// (shared with other processes), load, let `change` edit the fields the operation owns, save,
// release. When both locks are not had within kPolicyLockWait, nothing is changed and the answer
// ends "collector policy file <path>: still locked by another writer after 2000 ms; …". For a
// change in its turn, the bound counts from its asking, less only what the changes before it
// waited for another process's hold of the lock file meanwhile (`AppState::change_waits`); it is
// at least one attempt. Once the application quits, a lock file still held after one attempt is
// waited for no longer, and the answer is kNotMadeAtQuit. Only a missing file, or one that holds
// nothing but blanks (after a byte-order mark), starts from the defaults (the collector state
// "live" unless a `NewFileState` gives the one kept elsewhere): one that cannot be read
// or taken (too large, not a regular file, a text that does not parse, too little memory to read
// it) is refused with the reason and left as it is. Every refusal but a poisoned lock is a
// `policy_refusal`. Returns the saved policy.
std::expected<PolicyFile, std::string> change_policy(
    AppState& state, const platform::Environment& env,
    const std::function<void(PolicyFile&)>& change);

// How every refusal that changed nothing ends.
inline constexpr std::string_view kLeftAsItWas = "everything is left as it was";

// What a change makes along with the file in a store of its own (the database rows the pages and
// the collector read as well), made but not yet committed: held until the file is saved, then
// committed; dropped uncommitted, it is undone.
class PolicyStep {
  public:
    virtual ~PolicyStep() = default;
    // The error is the store's own reason.
    virtual std::expected<void, std::string> commit() = 0;
    // The store as an answer names it ("the database <path>").
    virtual std::string store_name() const = 0;
    // The store's refusal of the change for `reason`, naming the store; the caller says what
    // became of the change.
    virtual std::string refusal(std::string_view reason) const = 0;
};

// A step made (none where there is nothing to make), or why it could not be.
using StepResult = std::expected<std::unique_ptr<PolicyStep>, std::string>;

// An edit of the loaded policy that makes its step; its error ends the change with nothing saved.
using StepEdit = std::function<StepResult(PolicyFile&)>;

// `change_policy` for a change whose step must go with the policy or not at all: `edit` runs once
// both locks are held and the file is taken, so a policy locked elsewhere or that cannot be taken
// refuses before the step is made. A step that fails saves nothing; a save that fails drops the
// step, undone; a step that cannot commit once the file is saved has the file put back, byte for
// byte, as it was loaded. Either way the error is the answer, and the file and the step's store
// agree, but where the file could not be put back: it then keeps the change, the store does not,
// and the answer says so.
std::expected<PolicyFile, std::string> change_policy_with_step(AppState& state,
                                                               const platform::Environment& env,
                                                               const StepEdit& edit);

// The collector's state a file made anew carries (where the change finds it missing, or holding
// only blanks), in place of the default "live": the state kept beside the file, read once the
// change holds both locks. Its error refuses the change, which then changes nothing. A change
// that leaves the state as it is goes through the overloads below that take one; one that sets
// the state itself needs none.
using NewFileState = std::function<std::expected<CollectorState, std::string>()>;

std::expected<PolicyFile, std::string> change_policy(
    AppState& state, const platform::Environment& env, const NewFileState& new_file_state,
    const std::function<void(PolicyFile&)>& change);
std::expected<PolicyFile, std::string> change_policy_with_step(AppState& state,
                                                               const platform::Environment& env,
                                                               const NewFileState& new_file_state,
                                                               const StepEdit& edit);

// Whether the file holds no policy at all: missing, empty, or blanks alone, which a change makes
// anew. One that cannot be read or does not parse is the user's, not missing. Never waits.
bool policy_missing(const platform::Environment& env);

// Makes the file anew where it holds no policy (as `policy_missing` says, looked at again under
// both locks, waited for at most `wait`): the defaults with the state `new_file_state` gives. A
// state of "live" is left unwritten, the defaults saying no more than no file. Answers the state
// written, or none where nothing was.
std::expected<std::optional<CollectorState>, std::string> restore_missing_policy(
    AppState& state, const platform::Environment& env, std::chrono::milliseconds wait,
    const NewFileState& new_file_state);

// `change_policy` with another bound than kPolicyLockWait.
std::expected<PolicyFile, std::string> change_policy_within(
    AppState& state, const platform::Environment& env, std::chrono::milliseconds wait,
    const std::function<void(PolicyFile&)>& change);

// The file's pretty layout (two-space indent, no line break after the last brace).
std::string policy_to_text(const PolicyFile& policy);
// Parses the file's text by its reading rules; the error says why it is invalid.
json_decode::Result<PolicyFile> parse_policy_text(std::string_view text);

// Command traffic forms (camelCase gate keys, exclusion keys as in the file).
json_decode::Result<GatePolicy> decode_gate_policy(const OrderedJson& value);
json_decode::Result<ExclusionRule> decode_exclusion_rule(const OrderedJson& value);

}  // namespace torlu::policy
