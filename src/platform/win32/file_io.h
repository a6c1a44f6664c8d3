#pragma once

#include <windows.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace torlu::platform {

// Writes every byte; the error is the OS error text.
std::expected<void, std::string> write_all(HANDLE file, std::string_view bytes);

struct ReadOutcome {
    std::string bytes;
    bool over_limit = false;  // more than `limit` bytes were there; `bytes` holds limit + some
};

// Reads until the end of the file, or until more than `limit` bytes have come.
std::expected<ReadOutcome, std::string> read_up_to(HANDLE file, std::size_t limit);

// The Windows errors that say another handle holds the file in a way that excludes ours; they
// pass when that holder closes it.
bool is_sharing_conflict(DWORD error);

// A missing file or folder on the way to it.
bool is_missing(DWORD error);

}  // namespace torlu::platform
