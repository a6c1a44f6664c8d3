// The sealer against a real Secret Service (GNOME Keyring on a private session bus, unlocked
// without a display) and against a machine with no session bus at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/posix/file_mode.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

struct ShellRun {
    int status = -1;
    std::string output;
};

// Runs a shell line with a clean environment and captures what it prints.
ShellRun run_clean(const std::string& environment, const std::string& line) {
    const std::string command =
        "env -i PATH=/usr/local/bin:/usr/bin:/bin " + environment + " sh -c '" + line + "' 2>&1";
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        run.output.append(buffer.data(), got);
    }
    run.status = ::pclose(pipe);
    return run;
}

bool on_path(const char* program) {
    return run_clean("", std::string("command -v ") + program + " >/dev/null").status == 0;
}

using testing::mode_of;

struct SystemSealerTest : ::testing::Test {
    testing::TempDir dir;
    std::string home = (dir / "home").string();
    std::string data = (dir / "home" / "data").string();
    std::string sealed = (dir / "sealed").string();
    fs::path key_file = dir / "home" / "data" / "OrvaneTorluKey" / "sealing.key";
    std::string probe = TORLU_SEAL_PROBE;

    SystemSealerTest() { fs::create_directories(data); }

    std::string environment() const { return "HOME=" + home + " XDG_DATA_HOME=" + data; }
};

TEST_F(SystemSealerTest, KeepsTheKeyInTheLoginKeyringAcrossProcesses) {
    if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon") || !on_path("gdbus")) {
        GTEST_SKIP() << "dbus-run-session and gnome-keyring-daemon are installed by "
                        "scripts/install-deps";
    }
    const std::string line =
        "echo -n pw | gnome-keyring-daemon --unlock --daemonize --components=secrets >/dev/null "
        // The daemon may return before it owns its bus name; on a busy machine the first seal
        // would then find no keyring and fall back to the key file.
        "&& gdbus wait --session --timeout 20 org.freedesktop.secrets "
        "&& " +
        probe + " seal " + sealed + " first-process && " + probe + " unseal " + sealed;
    const ShellRun run = run_clean(environment(), "dbus-run-session -- sh -c \"" + line + "\"");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("first-process"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(key_file)) << "the keyring answered, so no key file";
    EXPECT_TRUE(fs::exists(fs::path(data) / "keyrings")) << "the key went into the keyring";
}

TEST_F(SystemSealerTest, WithoutASessionBusTheKeyFileServesEveryProcess) {
    const ShellRun sealing = run_clean(environment(), probe + " seal " + sealed + " no-bus");
    ASSERT_EQ(sealing.status, 0) << sealing.output;
    const ShellRun unsealing = run_clean(environment(), probe + " unseal " + sealed);
    ASSERT_EQ(unsealing.status, 0) << unsealing.output;
    EXPECT_NE(unsealing.output.find("no-bus"), std::string::npos) << unsealing.output;
    ASSERT_TRUE(fs::exists(key_file));
    EXPECT_EQ(mode_of(key_file), 0600u);
    EXPECT_EQ(mode_of(key_file.parent_path()), 0700u);

    // The key file is what opens the bytes: without it they stay shut.
    fs::remove(key_file);
    const ShellRun foreign = run_clean(environment(), probe + " unseal " + sealed);
    EXPECT_NE(foreign.status, 0) << foreign.output;
}

}  // namespace
}  // namespace torlu::platform
