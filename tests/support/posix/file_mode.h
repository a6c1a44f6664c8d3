#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace torlu::testing {

// The permission bits of `path` (with set-id and sticky); a path that cannot be looked at fails
// the test and reads as 0.
inline mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

}  // namespace torlu::testing
