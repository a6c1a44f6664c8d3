#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/system_services.h"
#include "support/posix/child_verdict.h"
#include "support/set_after.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The child's verdict when this machine cannot give it namespaces of its own.
constexpr std::string_view kNoNamespaces = "no namespaces";

// Short, so that the test is; what is checked is that the client keeps to its own limit,
// whatever the limit is.
constexpr auto kClientLimit = 3s;
// Far below what the resolver would take with the options below (5 tries of 30 s each).
constexpr auto kLongestWait = kClientLimit + 5s;
// What the parent waits for the child before it stops it.
constexpr auto kChildDeadline = 20s;

bool bind_over(const std::filesystem::path& file, const std::string& text,
               const char* system_file) {
    std::ofstream(file) << text;
    return ::mount(file.c_str(), system_file, nullptr, MS_BIND, nullptr) == 0;
}

// The loopback interface of a new network namespace starts down.
bool bring_loopback_up() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return up;
}

// A name server on 127.0.0.1:53 that takes every query and answers none: a bound socket that is
// never read, so no "port unreachable" ends the resolver's wait either.
int silent_name_server() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return -1;
    }
    return fd;
}

// When the program quits, in the case that it does: well before the client's limit.
constexpr auto kNameServerQuitAfter = 300ms;

// In a network and mount namespace of its own: this system's resolver pointed at the silent
// name server, with options under which it would wait 150 s, and one request to a host name;
// with `quit`, the program quits while the request waits for the name.
std::string request_past_a_silent_name_server(const std::filesystem::path& folder, bool quit) {
    const bool isolated = ::unshare(CLONE_NEWNS | CLONE_NEWNET) == 0 ||
                          ::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0;
    if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        !bring_loopback_up()) {
        return std::string(kNoNamespaces);
    }
    const int server = silent_name_server();
    if (server < 0 ||
        !bind_over(folder / "resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n",
                   "/etc/resolv.conf") ||
        !bind_over(folder / "nsswitch.conf", "hosts: files dns\n", "/etc/nsswitch.conf")) {
        return std::string(kNoNamespaces);
    }

    std::atomic<bool> quitting{false};
    auto client = make_system_http_client_factory(
                      HttpLimits{.total_time = kClientLimit, .give_up = quit ? &quitting : nullptr})
                      ->build();
    if (!client) {
        return "no client: " + client.error();
    }
    HttpRequest request;
    request.method = "POST";
    request.url = "http://cloud.torlu-silent.test:8080/auth/token";
    request.body = "{}";
    request.direct = true;
    const std::jthread quit_later =
        quit ? testing::set_after(quitting, kNameServerQuitAfter) : std::jthread();
    const auto started = Clock::now();
    const auto response = (*client)->send(request);
    client->reset();
    const auto waited = Clock::now() - started;

    char query[512];
    if (::recv(server, query, sizeof query, MSG_DONTWAIT) <= 0) {
        return "the request never asked the name server";
    }
    if (response) {
        return "the request was answered";
    }
    const auto longest = quit ? kNameServerQuitAfter + 1s : kLongestWait;
    if (quit && response.error() != kGivenUpText) {
        return "the request failed otherwise: " + response.error();
    }
    if (waited > longest) {
        return "the request ended after " +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()) +
               " ms";
    }
    return "ok";
}

// Runs the scenario in a child and answers its verdict; a child still running at the deadline is
// stopped and that is the verdict.
std::string in_name_server_child(const std::filesystem::path& folder, bool quit) {
    return testing::verdict_of_child(
        [&] { return request_past_a_silent_name_server(folder, quit); }, kChildDeadline);
}

// Ended by the client's own limit, or at once by the program's quit.
TEST(SystemHttpClient, ANameServerThatNeverAnswersStaysWithinTheTimeLimit) {
    for (const bool quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit meanwhile" : "no quit");
        testing::TempDir dir;
        const std::string verdict = in_name_server_child(dir.path(), quit);
        if (verdict == kNoNamespaces) {
            GTEST_SKIP() << "this machine allows no network and mount namespace of a test's own";
        }
        EXPECT_EQ(verdict, "ok");
    }
}

}  // namespace
}  // namespace torlu::platform
