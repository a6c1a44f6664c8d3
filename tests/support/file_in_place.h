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

}  // namespace torlu::testing
