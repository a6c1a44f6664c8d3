#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace torlu::testing {

// Every byte of the file at `path`.
inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` over the file at `path`, keeping the file itself (its inode) as `cp` does; the
// program that has it open sees the new bytes under the same name and handle.
inline void overwrite_in_place(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    ASSERT_TRUE(out) << path;
    out << bytes;
}

// The two ways a user puts a good copy of a database back over the file.
struct CopyPutBack {
    const char* name;
    void (*put_back)(const std::filesystem::path& good, const std::filesystem::path& file);
};

inline const CopyPutBack kCopyPutBacks[] = {
    {"written into the file in place (cp)",
     [](const std::filesystem::path& good, const std::filesystem::path& file) {
         overwrite_in_place(file, file_bytes(good));
     }},
    {"renamed over the file (mv)",
     [](const std::filesystem::path& good, const std::filesystem::path& file) {
         std::filesystem::copy_file(good, file.string() + ".new");
         std::filesystem::rename(file.string() + ".new", file);
     }},
};

}  // namespace torlu::testing
