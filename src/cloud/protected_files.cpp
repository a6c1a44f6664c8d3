#include "cloud/protected_files.h"

#include <chrono>
#include <thread>

#include "platform/file_replace.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"
#include "store/database.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

constexpr int kLockAttempts = 40;
constexpr std::chrono::milliseconds kLockRetryDelay{50};

std::string seal_failure(std::string_view detail) {
#ifdef _WIN32
    return "Windows DPAPI CryptProtectData failed: " + std::string(detail);
#else
    return "The system keyring could not seal the TORLU cloud session: " + std::string(detail);
#endif
}

fs::path in_credential_folder(const Context& context, std::string_view name) {
    return context.database.database_folder() / name;
}

}  // namespace

fs::path session_file_path(const Context& context) {
    return in_credential_folder(context, "auth-session.dpapi");
}

fs::path pending_login_path(const Context& context) {
    return in_credential_folder(context, "auth-pending.dpapi");
}

fs::path credential_lock_path(const Context& context) {
    return in_credential_folder(context, "auth-session.lock");
}

std::expected<std::string, std::string> dpapi_protect(const Context& context,
                                                      std::string_view plain) {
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
    if (error.failure == platform::SealFailure::KeyOutOfReach) {
        return error.text;
    }
    return seal_failure(error.text);
}

std::expected<std::string, std::string> dpapi_unprotect(const Context& context,
                                                        std::string_view sealed) {
    if (context.cloud == nullptr) {
        return std::unexpected(std::string(kUnsealFailed));
    }
    auto plain = context.cloud->sealer.unseal(sealed);
    if (!plain) {
        switch (plain.error().failure) {
            case platform::SealFailure::KeyOutOfReach:
                return std::unexpected(plain.error().text);
            case platform::SealFailure::KeyRemoved:
                return std::unexpected(std::string(kKeyRemoved));
            case platform::SealFailure::Failed:
                break;
        }
        return std::unexpected(std::string(kUnsealFailed));
    }
    return std::move(*plain);
}

std::expected<void, std::string> write_protected_file(const fs::path& target,
                                                      std::string_view sealed) {
    auto written = platform::write_private_file(target, sealed);
    if (written) {
        return {};
    }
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
    if (read.error().failure == platform::PrivateReadFailure::Missing) {
        return std::optional<std::string>();
    }
    return std::unexpected(std::string(kSessionUnreadable));
}

std::expected<CredentialLock, std::string> lock_cloud_credentials(const Context& context) {
    const fs::path path = credential_lock_path(context);
    if (auto created = platform::create_private_folders(path.has_parent_path() ? path.parent_path()
                                                                               : fs::path("."));
        !created) {
        return std::unexpected(created.error());
    }
    for (int attempt = 1;; ++attempt) {
        auto lock = platform::try_lock_file(path);
        if (lock) {
            return std::move(*lock);
        }
        if (lock.error().failure != platform::LockFailure::Busy || attempt == kLockAttempts) {
            return std::unexpected(std::string(kCredentialsBusy));
        }
        std::this_thread::sleep_for(kLockRetryDelay);
    }
}

SetAsideSession::~SetAsideSession() {
    for (auto moved = moved_.rbegin(); moved != moved_.rend(); ++moved) {
        std::error_code ignored;
        fs::rename(moved->temporary, moved->own_name, ignored);
    }
}

void SetAsideSession::discard() {
    for (const Moved& moved : std::exchange(moved_, {})) {
        (void)platform::remove_file_if_present(moved.temporary);
    }
}

std::expected<SetAsideSession, std::string> set_aside_saved_session(const Context& context) {
    const std::string failed = "Could not remove the saved TORLU cloud session";
    SetAsideSession aside;
    for (const fs::path& path : {session_file_path(context), pending_login_path(context)}) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) {
            continue;
        }
        // Only a file (or a link) is a session; anything else in its place is not ours to move.
        if (error || (!fs::is_regular_file(status) && !fs::is_symlink(status))) {
            return std::unexpected(failed);
        }
        // A temporary name, so that the start-up sweep finds what a crash leaves.
        const fs::path temporary = path.parent_path() / platform::temporary_file_name();
        if (fs::exists(fs::symlink_status(temporary, error))) {
            return std::unexpected(failed);
        }
        fs::rename(path, temporary, error);
        if (error) {
            return std::unexpected(failed);
        }
        aside.moved_.push_back({path, temporary});
    }
    return aside;
}

std::expected<std::array<unsigned char, 32>, std::string> random_secret(const Context& context) {
    std::array<unsigned char, 32> secret{};
    if (context.cloud == nullptr || !context.cloud->random.fill(secret)) {
        return std::unexpected("Could not create a secure pairing challenge");
    }
    return secret;
}

}  // namespace torlu::cloud
