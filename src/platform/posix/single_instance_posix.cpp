/*
 * Lets one process per user and identifier be the running instance, and lets later launches pass
 * their launch data to it. The process that takes an exclusive flock on a file in a private folder
 * becomes primary, binds a Unix socket beside it and serves it on a thread that polls the listener
 * and a wake pipe. A process that finds the lock held connects, sends a 4-byte length header and
 * the encoded handover, and waits for one acknowledgement byte. Both ends drop peers of another
 * uid. The primary's destructor stops its thread through the pipe, then removes the socket while
 * still holding the lock.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"
#include "platform/single_instance.h"

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The primary sends this byte once it has read a whole handover; any other byte, or none, counts
// as refused.
constexpr const char* kLockFile = "instance.lock";
constexpr const char* kSocketFile = "instance.sock";
constexpr char kAcknowledged = 'K';
// A client that connects but does not send its handover is dropped after this long.
constexpr auto kClientPatience = 2s;

// Joins the message to last_os_error_text() for the call that just failed.
std::unexpected<std::string> failure(std::string_view what) {
    return std::unexpected(std::string(what) + ": " + last_os_error_text());
}

// A folder that only this user can enter, so nobody else can reach the socket or hold the lock.
std::expected<fs::path, std::string> private_folder(const Environment& env,
                                                    std::string_view identifier) {
    // XDG_RUNTIME_DIR is used only when it holds an absolute path. Otherwise the folder sits in
    // the temp directory with the effective uid appended: identifier torlu and uid 1000 give
    // torlu-1000.
    fs::path folder;
    if (auto runtime = env.get("XDG_RUNTIME_DIR"); runtime && fs::path(*runtime).is_absolute()) {
        folder = fs::path(*runtime) / identifier;
    } else {
        folder = fs::temp_directory_path() /
                 (std::string(identifier) + "-" + std::to_string(::geteuid()));
    }
    // An existing folder is accepted, but lstat then checks it. lstat does not follow links, so a
    // link in its place fails the directory test, as does a folder owned by anyone else. Group or
    // other permission bits that are found set get cleared.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure("cannot create " + folder.string());
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return failure("cannot inspect " + folder.string());
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        return std::unexpected(folder.string() + " is not a folder of the current user");
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return failure("cannot make " + folder.string() + " private");
    }
    return folder;
}

std::expected<sockaddr_un, std::string> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path and its terminating zero must fit in sun_path, so a path exactly as long as
    // sun_path is refused.
    if (text.size() >= sizeof(address.sun_path)) {
        return std::unexpected("the socket path " + text + " is too long");
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// SO_PEERCRED gives the uid of the process at the other end; a failed query counts as a different
// user.
bool peer_is_current_user(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == ::geteuid();
}

// Splits the patience into seconds and microseconds, so 2500 ms becomes 2 s and 500000 µs. Once
// set, a stalled recv or send fails instead of blocking, which ends the loops below. Errors from
// setsockopt are ignored.
void set_timeouts(int fd, std::chrono::milliseconds patience) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(patience.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((patience.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof(value));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof(value));
}

// Loops because send may take only part of the bytes; MSG_NOSIGNAL makes a closed peer an error
// return instead of SIGPIPE.
bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// A zero return means the peer closed before count bytes arrived, and a time-out gives a negative
// return; both fail.
bool receive_exactly(int fd, char* into, std::size_t count) {
    while (count > 0) {
        const ssize_t got = ::recv(fd, into, count, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

// The length is checked against kMaxHandoverBytes before allocating, so a bad header cannot make
// it reserve a large buffer; decode_handover may still reject the payload.
std::optional<InstanceHandover> receive_handover(int fd) {
    unsigned char header[4];
    if (!receive_exactly(fd, reinterpret_cast<char*>(header), sizeof(header))) {
        return std::nullopt;
    }
    const std::size_t length = framed_length(header);
    if (length > kMaxHandoverBytes) {
        return std::nullopt;
    }
    std::string payload(length, '\0');
    if (!receive_exactly(fd, payload.data(), length)) {
        return std::nullopt;
    }
    return decode_handover(payload);
}

// Keeps lock_ open for its whole life, which holds the flock and so stops later launches from
// becoming primary.
class PosixPrimaryInstance final : public PrimaryInstance {
  public:
    PosixPrimaryInstance(UniqueFd lock, UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write,
                         fs::path socket_path)
        : lock_(std::move(lock)),
          listener_(std::move(listener)),
          wake_read_(std::move(wake_read)),
          wake_write_(std::move(wake_write)),
          socket_path_(std::move(socket_path)) {}

    // The pipe write wakes the poll in serve, which then returns. The socket is removed in the
    // body, before member destruction closes lock_, so no newer primary can yet own a socket at
    // that path.
    ~PosixPrimaryInstance() override {
        if (thread_.joinable()) {
            const char stop = 1;
            (void)!::write(wake_write_.get(), &stop, 1);
            thread_.join();
        }
        // Still holding the lock, so the socket is ours to remove.
        ::unlink(socket_path_.c_str());
    }

    // A second call while the thread runs is ignored and its handler dropped. The handler runs on
    // the serving thread, one handover at a time.
    void start(std::function<void(InstanceHandover)> handler) override {
        if (thread_.joinable()) {
            return;
        }
        thread_ = std::thread([this, handler = std::move(handler)] { serve(handler); });
    }

  private:
    void serve(const std::function<void(InstanceHandover)>& handler) {
        for (;;) {
            pollfd watched[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // Any event on the wake pipe, including its write end closing, ends the thread; it is
            // checked before the listener, so shutdown wins over waiting clients.
            if (watched[1].revents != 0) {
                return;
            }
            if ((watched[0].revents & POLLIN) == 0) {
                continue;
            }
            // Clients are served one at a time. A connection from another user, or one that sends
            // no full handover within kClientPatience, is closed and the loop goes on.
            UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!client || !peer_is_current_user(client.get())) {
                continue;
            }
            set_timeouts(client.get(), kClientPatience);
            auto handover = receive_handover(client.get());
            if (!handover) {
                continue;
            }
            (void)send_all(client.get(), std::string_view(&kAcknowledged, 1));
            handler(std::move(*handover));
        }
    }

    UniqueFd lock_;
    UniqueFd listener_;
    UniqueFd wake_read_;
    UniqueFd wake_write_;
    fs::path socket_path_;
    std::thread thread_;
};

// Called only after the flock was taken. The old socket has to go first, since bind fails on a
// path that exists.
std::expected<std::unique_ptr<PrimaryInstance>, std::string> become_primary(
    UniqueFd lock, const fs::path& socket_path) {
    const auto address = socket_address(socket_path);
    if (!address) {
        return std::unexpected(address.error());
    }
    // A socket left by an instance that died; the lock proves nobody serves it any more.
    ::unlink(socket_path.c_str());
    UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener) {
        return failure("cannot create the instance socket");
    }
    if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) !=
            0 ||
        ::listen(listener.get(), 16) != 0) {
        return failure("cannot listen on " + socket_path.string());
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        return failure("cannot create the wake pipe");
    }
    return std::make_unique<PosixPrimaryInstance>(
        std::move(lock), std::move(listener), UniqueFd(wake[0]), UniqueFd(wake[1]), socket_path);
}

// ENOENT and ECONNREFUSED are retried every 50 ms because the primary takes the lock before it
// binds and listens, so a launch can arrive in between. A 1000 ms patience allows about 20 tries;
// any other error fails at once. A new socket is made for each try.
std::expected<UniqueFd, std::string> connect_to_primary(const sockaddr_un& address,
                                                        std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!connection) {
            return failure("cannot create a socket");
        }
        if (::connect(connection.get(), reinterpret_cast<const sockaddr*>(&address),
                      sizeof(address)) == 0) {
            return connection;
        }
        const bool not_listening_yet = errno == ENOENT || errno == ECONNREFUSED;
        if (!not_listening_yet || std::chrono::steady_clock::now() >= deadline) {
            return failure("the running instance does not answer");
        }
        std::this_thread::sleep_for(50ms);
    }
}

std::expected<void, std::string> hand_over(const fs::path& socket_path,
                                           const InstanceHandover& launch,
                                           std::chrono::milliseconds patience) {
    const auto address = socket_address(socket_path);
    if (!address) {
        return std::unexpected(address.error());
    }
    auto connection = connect_to_primary(*address, patience);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    // The listener must belong to the same user before the launch data is sent to it.
    if (!peer_is_current_user(connection->get())) {
        return std::unexpected(std::string("the running instance belongs to another user"));
    }
    set_timeouts(connection->get(), patience);
    char answer = 0;
    // The same patience bounds each send and the wait for the acknowledgement.
    if (!send_all(connection->get(), frame_handover(launch)) ||
        !receive_exactly(connection->get(), &answer, 1) || answer != kAcknowledged) {
        return std::unexpected(std::string("the running instance did not take the launch over"));
    }
    return {};
}

}  // namespace

std::expected<InstanceClaim, InstanceClaimError> claim_single_instance(
    const Environment& env, std::string_view identifier, const InstanceHandover& launch,
    std::chrono::milliseconds patience) {
    const auto unavailable = [](std::string text) {
        return std::unexpected(
            InstanceClaimError{InstanceClaimError::Kind::Unavailable, std::move(text)});
    };
    const auto folder = private_folder(env, identifier);
    if (!folder) {
        return unavailable(folder.error());
    }
    const fs::path lock_path = *folder / kLockFile;
    const fs::path socket_path = *folder / kSocketFile;
    // O_NOFOLLOW makes the open fail if the lock path is a symbolic link.
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock) {
        return unavailable(failure("cannot open " + lock_path.string()).error());
    }
    // LOCK_NB makes a held lock fail with EWOULDBLOCK instead of waiting, and that case means
    // another instance is primary.
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        auto primary = become_primary(std::move(lock), socket_path);
        if (!primary) {
            return unavailable(primary.error());
        }
        return InstanceClaim{std::move(*primary)};
    }
    if (errno != EWOULDBLOCK) {
        return unavailable(failure("cannot lock " + lock_path.string()).error());
    }
    // A failed handover is NoAnswer, unlike the setup failures above, which are Unavailable. A
    // claim holding a null primary means the launch was handed over.
    if (auto handed = hand_over(socket_path, launch, patience); !handed) {
        return std::unexpected(
            InstanceClaimError{InstanceClaimError::Kind::NoAnswer, handed.error()});
    }
    return InstanceClaim{nullptr};
}

}  // namespace torlu::platform
