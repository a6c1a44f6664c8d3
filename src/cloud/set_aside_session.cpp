/*
 * Lets a logout move the saved session and the pending sign-in out of the way, under a .set-aside
 * suffix, and later restore or delete them. set_aside_saved_session renames each file it finds and
 * returns a SetAsideSession, which renames them back when destroyed unless discard deletes them
 * first. If the program stops between those steps, the .set-aside files stay on disk.
 * settle_set_aside_session, run by every credential-lock taker, then restores them when the
 * settings row still names an account, and deletes them otherwise.
 */
#include "cloud/set_aside_session.h"

#include <iterator>
#include <system_error>

#include "cloud/protected_files.h"
#include "store/database.h"
#include "store/settings_row.h"

namespace torlu::cloud {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNotRemoved = "Could not remove the saved TORLU cloud session";

bool anything_at(const fs::path& path) {
    std::error_code error;
    // Any status but not_found counts as something there, so a name whose status cannot be read is
    // never treated as free.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool is_file_or_link(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    // A status error counts as neither a file nor a link.
    return !error && (fs::is_regular_file(status) || fs::is_symlink(status));
}

std::expected<void, std::string> put_back_or_delete(const fs::path& own_name, bool put_back) {
    const fs::path aside = set_aside_path(own_name);
    std::error_code error;
    // A file under the own name was written after the logout that set this one aside.
    if (put_back && !is_file_or_link(own_name)) {
        // Something other than a file or a link (a folder, say) blocks the name, so the set-aside
        // file is kept and the settle fails.
        if (anything_at(own_name)) {
            return std::unexpected(std::string(kSessionUnreadable));
        }
        fs::rename(aside, own_name, error);
        if (error) {
            return std::unexpected(std::string(kSessionUnreadable));
        }
        return {};
    }
    // Reached when no account is signed in, or when a newer file already holds the own name;
    // either way the set-aside copy is dropped.
    fs::remove(aside, error);
    if (error) {
        return std::unexpected(std::string(kNotRemoved));
    }
    return {};
}

}  // namespace

fs::path set_aside_path(const fs::path& own_name) {
    fs::path aside = own_name;
    aside += ".set-aside";
    return aside;
}

SetAsideSession::~SetAsideSession() {
    // Undoes the renames in reverse order. Errors are ignored because a destructor cannot report
    // them, and the next lock taker settles any file still set aside.
    for (auto moved = moved_.rbegin(); moved != moved_.rend(); ++moved) {
        std::error_code ignored;
        fs::rename(moved->aside, moved->own, ignored);
    }
}

void SetAsideSession::discard() noexcept {
    // Clearing moved_ afterwards leaves the destructor nothing to rename back.
    for (const Moved& moved : moved_) {
        std::error_code ignored;
        fs::remove(moved.aside, ignored);
    }
    moved_.clear();
}

std::expected<SetAsideSession, std::string> set_aside_saved_session(const Context& context) {
    SetAsideSession aside;
    const fs::path own_names[] = {session_file_path(context), pending_login_path(context)};
    aside.moved_.reserve(std::size(own_names));
    for (const fs::path& path : own_names) {
        if (!anything_at(path)) {
            continue;
        }
        // Only a file (or a link) is a session; anything else in its place is not ours to move.
        // Taking the credential lock settled any earlier set-aside file, so one still there
        // could not be settled and is not replaced.
        SetAsideSession::Moved moved{.own = path, .aside = set_aside_path(path)};
        if (!is_file_or_link(path) || anything_at(moved.aside)) {
            return std::unexpected(std::string(kNotRemoved));
        }
        std::error_code error;
        fs::rename(moved.own, moved.aside, error);
        // Returning here destroys `aside`, and its destructor puts back any file already moved,
        // such as the session when the pending file's rename fails.
        if (error) {
            return std::unexpected(std::string(kNotRemoved));
        }
        // Into the room reserved above: kept without asking for memory.
        aside.moved_.push_back(std::move(moved));
    }
    return aside;
}

std::vector<fs::path> set_aside_among(const std::vector<fs::path>& own_names) {
    std::vector<fs::path> set_aside;
    for (const fs::path& own : own_names) {
        if (anything_at(set_aside_path(own))) {
            set_aside.push_back(own);
        }
    }
    return set_aside;
}

std::expected<void, std::string> settle_set_aside_session(store::Database& database,
                                                          const std::vector<fs::path>& own_names) {
    // With nothing set aside, the database is never opened.
    const std::vector<fs::path> set_aside = set_aside_among(own_names);
    if (set_aside.empty()) {
        return {};
    }
    auto connection = database.open();
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto signed_in = store::row_names_account(*connection);
    if (!signed_in) {
        return std::unexpected(signed_in.error());
    }
    for (const fs::path& own : set_aside) {
        // One settings row decides for every file. The first failure stops the loop and leaves the
        // later files aside for the next settle.
        if (auto settled = put_back_or_delete(own, *signed_in); !settled) {
            return settled;
        }
    }
    return {};
}

}  // namespace torlu::cloud
