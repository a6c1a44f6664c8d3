/*
 * Keeps the cloud credential files: it names them in the database's folder, seals and unseals
 * their contents through the context's sealer, and reads and writes them through the platform's
 * private-file calls. It turns sealing errors into sentences for the user, and passes a key that
 * is out of reach through as the sealer's own text. Every way of taking the credential lock goes
 * through take_credential_lock, which first settles files that a logout left set aside, so that
 * settling only runs under the lock. Paths are rebuilt from database_folder on each call, and
 * nothing is kept between calls.
 */
#include "cloud/protected_files.h"

#include <atomic>
#include <chrono>
#include <vector>

#include "cloud/set_aside_session.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"
#include "store/database.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

// Forty tries, 50 ms apart.
constexpr std::chrono::milliseconds kLockRetryDelay{50};
// Forty tries 50 ms apart span 39 gaps, so the whole wait is 39 × 50 = 1950 ms.
constexpr std::chrono::milliseconds kLockWait = 39 * kLockRetryDelay;

// Wraps a system detail in this platform's sentence. It is used for a context without a sealer and
// for every sealing failure except a key out of reach.
std::string seal_failure(std::string_view detail) {
#ifdef _WIN32
    return "Windows DPAPI CryptProtectData failed: " + std::string(detail);
#else
    return "The system keyring could not seal the TORLU cloud session: " + std::string(detail);
#endif
}

constexpr std::string_view kSessionFileName = "auth-session.dpapi";
constexpr std::string_view kPendingFileName = "auth-pending.dpapi";

// Every credential file, lock and marker lies directly in the database's folder. The Context
// overload below only forwards context.database, so start-up code without a Context reaches the
// same paths.
fs::path in_credential_folder(const store::Database& database, std::string_view name) {
    return database.database_folder() / name;
}

fs::path in_credential_folder(const Context& context, std::string_view name) {
    return in_credential_folder(context.database, name);
}

// The files a logout sets aside: the saved session, then the pending sign-in.
std::vector<fs::path> session_files(const store::Database& database) {
    // settle_set_aside_session stops at its first failure, so this order means a failure on the
    // session leaves the pending sign-in's set-aside file for a later settle.
    return {in_credential_folder(database, kSessionFileName),
            in_credential_folder(database, kPendingFileName)};
}

// A wait given up because the application quits answers kNotMadeAtQuit.
std::expected<CredentialLock, std::string> take_credential_lock(
    store::Database& database, std::chrono::milliseconds wait,
    const std::atomic<bool>* give_up = nullptr) {
    // This is the same name as credential_lock_path, built from the database because start-up
    // callers have no Context.
    const fs::path path = in_credential_folder(database, "auth-session.lock");
    // The folder must exist before the lock file can be made in it. A database path without a
    // parent falls back to the working folder.
    if (auto created = platform::create_private_folders(path.has_parent_path() ? path.parent_path()
                                                                               : fs::path("."));
        !created) {
        return std::unexpected(created.error());
    }
    auto lock = platform::lock_file_within(path, wait, kLockRetryDelay, give_up);
    if (!lock) {
        // GivenUp comes only through the give_up flag; any other lock failure, including still
        // busy at the end of the wait, is kCredentialsBusy.
        if (lock.error().failure == platform::LockFailure::GivenUp) {
            return std::unexpected(std::string(kNotMadeAtQuit));
        }
        return std::unexpected(std::string(kCredentialsBusy));
    }
    // Settling runs only with the lock held, so no other taker sees a set-aside file half put
    // back. On failure, returning destroys `lock` and releases it.
    if (auto settled = settle_set_aside_session(database, session_files(database)); !settled) {
        return std::unexpected(settled.error());
    }
    return std::move(*lock);
}

}  // namespace

fs::path session_file_path(const Context& context) {
    return in_credential_folder(context, kSessionFileName);
}

fs::path pending_login_path(const Context& context) {
    return in_credential_folder(context, kPendingFileName);
}

fs::path credential_lock_path(const Context& context) {
    return in_credential_folder(context, "auth-session.lock");
}

fs::path owed_sync_off_path(const Context& context) {
    return in_credential_folder(context, "cloud-sync-off.pending");
}

std::expected<std::string, std::string> dpapi_protect(const Context& context,
                                                      std::string_view plain) {
    // A context without cloud services cannot seal, and gets the generic sealing sentence.
    if (context.cloud == nullptr) {
        return std::unexpected(seal_failure("no sealing service in this context"));
    }
    auto sealed = context.cloud->sealer.seal(plain);
    if (!sealed) {
        return std::unexpected(seal_error_text(sealed.error()));
    }
    return std::move(*sealed);
}

std::string seal_error_text(const platform::SealError& error) {
    // A key out of reach keeps the sealer's own sentence, which tells the user what to do;
    // seal_failure wraps every other failure.
    if (error.failure == platform::SealFailure::KeyOutOfReach) {
        return error.text;
    }
    return seal_failure(error.text);
}

std::expected<std::string, std::string> dpapi_unprotect(const Context& context,
                                                        std::string_view sealed) {
    // Delegates to unseal_credential and keeps only its text, dropping for_good.
    auto plain = unseal_credential(context, sealed);
    if (!plain) {
        return std::unexpected(std::move(plain.error().text));
    }
    return std::move(*plain);
}

std::expected<std::string, UnsealError> unseal_credential(const Context& context,
                                                          std::string_view sealed) {
    if (context.cloud == nullptr) {
        return std::unexpected(UnsealError{std::string(kUnsealFailed)});
    }
    auto plain = context.cloud->sealer.unseal(sealed);
    if (!plain) {
        // Only KeyRemoved and NoKeyOpens set for_good, because only then has every key been tried.
        // Failed, like a missing sealer, gives kUnsealFailed with for_good false.
        switch (plain.error().failure) {
            case platform::SealFailure::KeyOutOfReach:
                return std::unexpected(UnsealError{std::move(plain.error().text)});
            case platform::SealFailure::KeyRemoved:
                return std::unexpected(UnsealError{std::string(kKeyRemoved), true});
            case platform::SealFailure::NoKeyOpens:
                return std::unexpected(UnsealError{std::string(kUnsealFailed), true});
            case platform::SealFailure::Failed:
                break;
        }
        return std::unexpected(UnsealError{std::string(kUnsealFailed)});
    }
    return std::move(*plain);
}

std::expected<void, std::string> write_protected_file(const fs::path& target,
                                                      std::string_view sealed) {
    auto written = platform::write_private_file(target, sealed);
    if (written) {
        return {};
    }
    // Create and Write failures have their own sentences. Replace, and any step outside this
    // switch, reach the replace sentence below.
    switch (written.error().step) {
        case platform::PrivateWriteStep::CreateTemporary:
            return std::unexpected("Could not create a protected TORLU session file");
        case platform::PrivateWriteStep::Write:
            return std::unexpected("Could not save the protected TORLU session");
        case platform::PrivateWriteStep::Replace:
            break;
    }
    return std::unexpected("Could not replace the protected TORLU session");
}

std::expected<std::optional<std::string>, std::string> read_protected_file(const fs::path& path) {
    auto read = platform::read_private_file(path, kMaxCredentialFileBytes);
    if (read) {
        return std::optional<std::string>(std::move(*read));
    }
    // Missing is the one failure that means "no session" rather than an error, so the caller gets
    // an empty optional, as before a first sign-in.
    if (read.error().failure == platform::PrivateReadFailure::Missing) {
        return std::optional<std::string>();
    }
    return std::unexpected(std::string(kSessionUnreadable));
}

std::expected<CredentialLock, std::string> lock_cloud_credentials(const Context& context) {
    // Waits up to kLockWait, and a quit cuts the wait short through context.state.shutting_down.
    return take_credential_lock(context.database, kLockWait, &context.state.shutting_down);
}

std::expected<void, std::string> settle_before_reading(const Context& context) {
    // This check takes no lock and usually finds nothing. Only a set-aside file makes it worth
    // taking the lock, which settles that file.
    if (set_aside_among(session_files(context.database)).empty()) {
        return {};
    }
    // The lock is released at the end of this if statement, because it was taken only for its
    // settling step.
    if (auto lock = lock_cloud_credentials(context); !lock) {
        return std::unexpected(lock.error());
    }
    return {};
}

std::expected<CredentialLock, std::string> try_lock_cloud_credentials(store::Database& database) {
    // A wait of zero gives a single attempt, and no give_up flag is passed.
    return take_credential_lock(database, std::chrono::milliseconds(0));
}

std::expected<std::array<unsigned char, 32>, std::string> random_secret(const Context& context) {
    std::array<unsigned char, 32> secret{};
    // With no cloud services, or when the system source fails, an error is returned instead of the
    // zeroed array.
    if (context.cloud == nullptr || !context.cloud->random.fill(secret)) {
        return std::unexpected("Could not create a secure pairing challenge");
    }
    return secret;
}

}  // namespace torlu::cloud
