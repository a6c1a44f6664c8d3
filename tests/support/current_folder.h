#pragma once

#include <filesystem>

namespace torlu::testing {

// Makes `folder` (creating it when missing) the process's current folder for the object's
// lifetime, and puts the previous one back afterwards: relative paths resolve against it.
class CurrentFolder {
  public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    ~CurrentFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

}  // namespace torlu::testing
