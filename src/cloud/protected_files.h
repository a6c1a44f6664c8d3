#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "platform/file_lock.h"
#include "platform/sealer.h"

namespace torlu::cloud {

// The cloud credentials never touch the disk in the clear and are never seen half-written. They
// lie in the folder of the database file (the working folder when its path has none).

inline constexpr std::string_view kUnsealFailed =
#ifdef _WIN32
    "Windows could not unlock the TORLU cloud session";
#else
    "The system keyring could not unlock the TORLU cloud session";
#endif
// Bytes sealed under a key that the system keyring lost: they will not open again, and a new
// sign-in replaces them.
inline constexpr std::string_view kKeyRemoved =
    "The TORLU key in the system keyring was removed; sign in again";
inline constexpr std::string_view kCredentialsBusy =
    "TORLU cloud credentials are busy or inaccessible. Try again.";
inline constexpr std::string_view kSessionUnreadable =
    "Could not read the saved TORLU cloud session";
// Credential files are small; a larger one is refused as unreadable, and none that large is ever
// written (fits_credential_file), so that whatever is written can be read back.
inline constexpr std::size_t kMaxCredentialFileBytes = std::size_t{1} << 20;
inline bool fits_credential_file(std::string_view sealed) {
    return sealed.size() <= kMaxCredentialFileBytes;
}

std::filesystem::path session_file_path(const Context& context);     // auth-session.dpapi
std::filesystem::path pending_login_path(const Context& context);    // auth-pending.dpapi
std::filesystem::path credential_lock_path(const Context& context);  // auth-session.lock
std::filesystem::path owed_sync_off_path(const Context& context);    // cloud-sync-off.pending

// Seals for the current user. The error names what failed, with the system's own description;
// where the user's key cannot be reached just now (a locked or silent keyring), it is the
// sealer's sentence that tells the user what to do.
std::expected<std::string, std::string> dpapi_protect(const Context& context,
                                                      std::string_view plain);
// What dpapi_protect answers for a sealing failure.
std::string seal_error_text(const platform::SealError& error);
// Any failure (damaged, cut or foreign bytes, another user's or another key's) is kUnsealFailed,
// except a key out of reach just now, which gives the sealer's sentence as dpapi_protect does,
// and bytes that no key opens after the keyring lost a key, which give kKeyRemoved.
std::expected<std::string, std::string> dpapi_unprotect(const Context& context,
                                                        std::string_view sealed);

// An unsealing failure: dpapi_unprotect's text, and whether the bytes are known never to open for
// this user again (the sealer tried every key the user has). A sealer that cannot tell damaged
// bytes from a passing failure of the system never says so.
struct UnsealError {
    std::string text;
    bool for_good = false;
};
// dpapi_unprotect, with what is known of the failure.
std::expected<std::string, UnsealError> unseal_credential(const Context& context,
                                                          std::string_view sealed);

// Writes bytes already sealed through a new owner-only temporary file that replaces `target` in
// one move; the folder is not created. Errors: "Could not create a protected TORLU session
// file", "Could not save the protected TORLU session", "Could not replace the protected TORLU
// session"; after any of them the target is unchanged and no temporary file is left.
std::expected<void, std::string> write_protected_file(const std::filesystem::path& target,
                                                      std::string_view sealed);

// The file's bytes; none when the file or its folder is missing; kSessionUnreadable for anything
// else (a folder or a link in its place, no access, more than kMaxCredentialFileBytes).
std::expected<std::optional<std::string>, std::string> read_protected_file(
    const std::filesystem::path& path);

// Held while the handle lives; dropping it releases the lock.
using CredentialLock = std::unique_ptr<platform::FileLock>;

// Serialises every change of the credential files across threads and processes: creates the
// folder when missing (its error is the system's description), then tries up to 40 times, 50 ms
// apart, while another holder has the lock. Not re-entrant: a holder must not take it again.
// Anything but "busy", or still busy after the last attempt: kCredentialsBusy; still busy when
// the application quits: kNotMadeAtQuit, at once. Every taker first settles what a logout cut
// short left set aside (settle_set_aside_session), so no holder ever finds a session that is
// neither in place nor gone; a failure to settle releases the lock and is the answer.
std::expected<CredentialLock, std::string> lock_cloud_credentials(const Context& context);

// For a reader of the saved session that takes no lock (an authenticated call): what a logout cut
// short left set aside is settled first, by taking the credential lock and letting it go, so a
// session that is only set aside is read as the settings row says it is. With nothing set aside
// no lock is taken. Errors: those of lock_cloud_credentials.
std::expected<void, std::string> settle_before_reading(const Context& context);

// The same at start-up, before the program has its Context, with a single attempt: busy means
// another holder, which settled when it took the lock.
std::expected<CredentialLock, std::string> try_lock_cloud_credentials(store::Database& database);

// 32 bytes from the system's cryptographic source, or "Could not create a secure pairing
// challenge".
std::expected<std::array<unsigned char, 32>, std::string> random_secret(const Context& context);

}  // namespace torlu::cloud
