#pragma once

#include <filesystem>
#include <string_view>

namespace torlu::platform {

// A fresh folder under the system's temporary folder, removed with everything in it. The prefix
// names its owner, so that a folder left behind by a crash tells where it came from.
class TempDir {
  public:
    explicit TempDir(std::string_view prefix);
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace torlu::platform
