// A keyring that never answers, met as a session bus that takes the connection and then says
// nothing: quitting ends the wait for it at once, as a keyring that did not answer.
#include "platform/posix/secret_service_keyring.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/posix/child_verdict.h"
#include "support/set_after.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kQuitAfter = 300ms;

// A Unix socket that listens and never accepts: a connection to it completes (the backlog takes
// it) and then waits forever for the bus's greeting.
int silent_bus(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0) {
        return -1;
    }
    return fd;
}

// In a child of its own (the session bus a process reaches is its own for its lifetime): one
// lookup on the silent bus, quitting meanwhile when asked; the verdict, or how it went wrong.
std::string lookup_on_a_silent_bus(const std::filesystem::path& folder, bool quit) {
    const auto socket_path = folder / "bus";
    if (silent_bus(socket_path) < 0) {
        return "no socket";
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path.string()).c_str(), 1);
    std::atomic<bool> quitting{false};
    SecretServiceKeyring keyring(quit ? 30s : 1s, 10s, &quitting);
    const std::jthread quit_later =
        quit ? testing::set_after(quitting, kQuitAfter) : std::jthread();
    const auto started = Clock::now();
    const auto found = keyring.lookup();
    const auto waited = Clock::now() - started;
    if (found) {
        return "the silent bus answered";
    }
    if (found.error().failure != KeyringFailure::NotAnswering) {
        return "not a keyring that did not answer: " + found.error().text;
    }
    const auto longest = quit ? kQuitAfter + 1s : 1s + 1s;
    if (waited > longest) {
        return "ended after " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) +
               " ms";
    }
    return "ok";
}

std::string in_child(const std::filesystem::path& folder, bool quit) {
    return testing::verdict_of_child([&] { return lookup_on_a_silent_bus(folder, quit); },
                                     std::chrono::seconds(20));
}

// Ended by the call's own limit, or at once by the program's quit, and either way told as a
// keyring that did not answer, never as one that is missing (which would move the key to a file).
TEST(SecretServiceKeyring, ABusThatNeverAnswersEndsAtTheLimitOrAtQuit) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit meanwhile" : "no quit");
        testing::TempDir dir;
        EXPECT_EQ(in_child(dir.path(), quit), "ok");
    }
}

}  // namespace
}  // namespace torlu::platform
