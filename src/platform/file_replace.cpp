/*
 * Helpers behind file writes: random temporary names (".tmp" plus six letters and digits), the
 * cleanup that recognises those names, resolving where a write through symbolic links lands, the
 * read errors, and a text-only wrapper over replace_file. temporary_file_name and
 * has_temporary_name must agree, so both take the prefix and length from the constants here.
 */
#include "platform/file_replace.h"

#include <algorithm>
#include <random>

namespace torlu::platform {
namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp";
constexpr std::size_t kSuffixLength = 6;

// Takes any character type, so it checks native names of char or wchar_t alike.
bool is_suffix_character(auto c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Read in the system's own characters, so no name needs converting (which a Windows name that is
// not valid Unicode would not survive).
bool has_temporary_name(const std::filesystem::path& path) {
    const std::filesystem::path file_name = path.filename();
    const auto& name = file_name.native();
    // For example ".tmpAb3xZ9" has 10 characters and passes; ".tmpAb3x" fails on length here, and
    // ".tmp-b3xZ9" fails on the dash below.
    if (name.size() != kTemporaryPrefix.size() + kSuffixLength ||
        !std::equal(kTemporaryPrefix.begin(), kTemporaryPrefix.end(), name.begin())) {
        return false;
    }
    return std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(),
                       [](auto c) { return is_suffix_character(c); });
}

}  // namespace

std::string random_file_suffix() {
    static constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        suffix += alphabet[pick(device)];
    }
    return suffix;
}

std::optional<std::filesystem::path> write_destination(const std::filesystem::path& target) {
    // As many links in a row as the systems themselves follow before they call it a loop.
    constexpr int kMaxLinksFollowed = 40;
    std::filesystem::path at = target;
    // A chain of up to 40 links resolves; if the path reached after 40 hops is still a link, the
    // loop ends and the result is nullopt.
    for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
        std::error_code error;
        // A missing path reads as no link, so a dangling link's destination is returned as it is.
        if (!std::filesystem::is_symlink(at, error)) {
            return at;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) {
            return at;
        }
        // A relative link resolves against the link's own folder: /a/b leading to c gives /a/c.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return std::nullopt;
}

std::string temporary_file_name() {
    return std::string(kTemporaryPrefix) + random_file_suffix();
}

void remove_stale_temporary_files(const std::filesystem::path& folder,
                                  std::chrono::seconds min_age) {
    namespace fs = std::filesystem;
    const auto written_before = fs::file_time_type::clock::now() - min_age;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        // Links are skipped even when they lead to a regular file, so only files standing in this
        // folder itself are deleted.
        if (!has_temporary_name(entry->path()) || entry->is_symlink(ignored) ||
            !entry->is_regular_file(ignored)) {
            continue;
        }
        const auto written = fs::last_write_time(entry->path(), ignored);
        // With min_age of 60 seconds, a file written 30 seconds ago stays; one whose write time
        // cannot be read stays too.
        if (!ignored && written < written_before) {
            fs::remove(entry->path(), ignored);
        }
    }
}

FileReadError not_regular_file_error(const std::filesystem::path& path) {
    return {ReadFailure::NotRegular, path.string() + " is not a regular file"};
}

FileReadError out_of_memory_read_error(const std::filesystem::path& path) {
    return {ReadFailure::OutOfMemory, "not enough memory to read " + path.string()};
}

FileReadError too_large_file_error(const std::filesystem::path& path, std::size_t max_bytes) {
    return {ReadFailure::TooLarge,
            path.string() + " is larger than " + std::to_string(max_bytes) + " bytes"};
}

std::expected<void, std::string> replace_file_atomically(const std::filesystem::path& target,
                                                         std::string_view bytes, bool owner_only) {
    auto replaced = replace_file(target, bytes, owner_only);
    if (!replaced) {
        return std::unexpected(std::move(replaced.error().text));
    }
    return {};
}

}  // namespace torlu::platform
