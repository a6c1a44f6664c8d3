#pragma once

#include <QProcessEnvironment>
#include <filesystem>

namespace torlu::testing {

// Environment for a launch of the real executable: every user folder inside `root`, so the
// user's own data, registrations and running instance stay untouched.
inline QProcessEnvironment launch_environment(const std::filesystem::path& root,
                                              const std::filesystem::path& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto set = [&](const char* name, const std::filesystem::path& path) {
        std::filesystem::create_directories(path);
        env.insert(name, QString::fromStdString(path.string()));
    };
    set("HOME", root / "home");
    set("XDG_DATA_HOME", root / "data");
    set("XDG_CONFIG_HOME", root / "config");
    set("LOCALAPPDATA", root / "appdata");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.remove("ORVANE_TORLU_DB");
    return env;
}

// A private runtime folder, as the single-instance socket requires.
inline std::filesystem::path private_runtime_folder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

}  // namespace torlu::testing
