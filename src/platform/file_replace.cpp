#include "platform/file_replace.h"

#include <random>

namespace torlu::platform {

std::string random_file_suffix() {
    static constexpr std::string_view alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += alphabet[pick(device)];
    }
    return suffix;
}

FileReadError not_regular_file_error(const std::filesystem::path& path) {
    return {ReadFailure::NotRegular, path.string() + " is not a regular file"};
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
