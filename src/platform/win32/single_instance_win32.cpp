// The single instance on Windows: a named mutex marks the running instance, and a named pipe that
// only the same user can open carries a second launch's handover to it.
#include <windows.h>
#include <sddl.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/os_error.h"
#include "platform/single_instance.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

using namespace std::chrono_literals;

// The one byte the primary sends back after taking a handover; hand_over treats any other answer,
// or none, as failure.
constexpr char kAcknowledged = 'K';
// A client that connects but does not send its handover is dropped after this long.
constexpr auto kClientPatience = 2s;
constexpr DWORD kPipeBuffer = 64 * 1024;

// Reads the thread's last error, so it must run before any other Windows call replaces it.
std::unexpected<std::string> failure(std::string_view what) {
    return std::unexpected(std::string(what) + ": " + last_os_error_text());
}

// The SID of the user a process runs as, in its text form; empty when it cannot be read.
std::wstring user_sid_of(HANDLE process) {
    HANDLE raw_token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) {
        return {};
    }
    const UniqueHandle token(raw_token);
    DWORD size = 0;
    // The first call only learns the needed size and fails by design; a size of 0 means the token
    // could not be queried.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return {};
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

std::wstring current_user_sid() {
    return user_sid_of(GetCurrentProcess());
}

bool process_is_user(ULONG pid, const std::wstring& sid) {
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    // An empty expected SID never matches, so failed reads on both sides cannot make two unknown
    // users look equal; a process that cannot be opened also fails.
    return process && !sid.empty() && user_sid_of(process.get()) == sid;
}

// One overlapped read or write of exactly `count` bytes, given up after `patience`.
bool transfer(HANDLE pipe, bool writing, char* bytes, DWORD count,
              std::chrono::milliseconds patience) {
    // One deadline covers all the partial transfers of a call, not each one.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    while (count > 0 && event) {
        // The event is manual-reset and reused; ReadFile and WriteFile reset an overlapped event
        // when they start, so a signal from the last round does not carry over.
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.get();
        DWORD done = 0;
        const BOOL immediate = writing ? WriteFile(pipe, bytes, count, &done, &overlapped)
                                       : ReadFile(pipe, bytes, count, &done, &overlapped);
        if (!immediate) {
            if (GetLastError() != ERROR_IO_PENDING) {
                return false;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const DWORD wait = static_cast<DWORD>(std::max<std::int64_t>(left.count(), 0));
            if (WaitForSingleObject(event.get(), wait) != WAIT_OBJECT_0) {
                // The cancelled operation is waited for before returning, because the kernel may
                // still write into overlapped and bytes, which live on the caller's stack.
                CancelIo(pipe);
                GetOverlappedResult(pipe, &overlapped, &done, TRUE);
                return false;
            }
            if (!GetOverlappedResult(pipe, &overlapped, &done, FALSE)) {
                return false;
            }
        }
        // A transfer of 0 bytes means the other end closed or gave nothing; failing here keeps the
        // loop from spinning.
        if (done == 0) {
            return false;
        }
        bytes += done;
        count -= done;
    }
    return count == 0;
}

std::optional<InstanceHandover> receive_handover(HANDLE pipe) {
    unsigned char header[4];
    // Each of the two reads gets its own two seconds, so a slow client is held for about four at
    // most.
    if (!transfer(pipe, false, reinterpret_cast<char*>(header), 4, kClientPatience)) {
        return std::nullopt;
    }
    const std::size_t length = framed_length(header);
    // The announced length is checked before the payload is allocated, so a client cannot make the
    // primary allocate more than kMaxHandoverBytes.
    if (length > kMaxHandoverBytes) {
        return std::nullopt;
    }
    std::string payload(length, '\0');
    if (!transfer(pipe, false, payload.data(), static_cast<DWORD>(length), kClientPatience)) {
        return std::nullopt;
    }
    return decode_handover(payload);
}

// The pipe instance that waits for the next launch; only the user `sid` may open it. The first
// instance is created with FILE_FLAG_FIRST_PIPE_INSTANCE, so nobody can have made it before us.
UniqueHandle create_pipe(const std::wstring& name, const std::wstring& sid, bool first) {
    // A protected DACL with a single entry granting generic all to the given SID, so no inherited
    // entries admit anyone else.
    const std::wstring descriptor = L"D:P(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1,
                                                              &security, nullptr)) {
        return UniqueHandle();
    }
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), security, FALSE};
    const DWORD open_mode =
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    // Byte mode, overlapped so that waits can be cancelled, and local clients only; with the
    // first-instance flag the call fails if a pipe of that name already exists.
    UniqueHandle pipe(CreateNamedPipeW(
        name.c_str(), open_mode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, kPipeBuffer, kPipeBuffer, 0, &attributes));
    LocalFree(security);
    return pipe;
}

// The mutex, held for the object's life, marks the primary. One pipe instance is reused: it is
// disconnected after each client and connected again by a single server thread that the stop event
// ends.
class Win32PrimaryInstance final : public PrimaryInstance {
  public:
    Win32PrimaryInstance(UniqueHandle mutex, UniqueHandle pipe, UniqueHandle stop,
                         std::wstring pipe_name, std::wstring sid)
        : mutex_(std::move(mutex)),
          pipe_(std::move(pipe)),
          stop_(std::move(stop)),
          pipe_name_(std::move(pipe_name)),
          sid_(std::move(sid)) {}

    // The stop event wakes the thread from its wait; joining before the members are destroyed
    // keeps the pipe and event alive while it runs.
    ~Win32PrimaryInstance() override {
        if (thread_.joinable()) {
            SetEvent(stop_.get());
            thread_.join();
        }
    }

    void start(std::function<void(InstanceHandover)> handler) override {
        if (thread_.joinable()) {
            return;
        }
        thread_ = std::thread([this, handler = std::move(handler)] { serve(handler); });
    }

  private:
    // Waits for a client on the current pipe instance; false when asked to stop.
    bool wait_for_client() {
        const UniqueHandle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        OVERLAPPED overlapped{};
        overlapped.hEvent = connected.get();
        if (ConnectNamedPipe(pipe_.get(), &overlapped)) {
            return true;
        }
        // A client that connected before this call shows up as ERROR_PIPE_CONNECTED and counts as
        // connected.
        switch (GetLastError()) {
            case ERROR_PIPE_CONNECTED:
                return true;
            case ERROR_IO_PENDING:
                break;
            default:
                // Any other error pauses 50 ms and reports a client unless stop was set, so the
                // serve loop goes on until stop is set.
                return WaitForSingleObject(stop_.get(), 50) != WAIT_OBJECT_0;
        }
        const HANDLE waited[2] = {connected.get(), stop_.get()};
        // Anything but the connect event, stop included, cancels the pending connect and waits for
        // it to finish before the event and overlapped go out of scope.
        if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(pipe_.get());
            DWORD ignored = 0;
            GetOverlappedResult(pipe_.get(), &overlapped, &ignored, TRUE);
            return false;
        }
        DWORD ignored = 0;
        return GetOverlappedResult(pipe_.get(), &overlapped, &ignored, FALSE) ||
               GetLastError() == ERROR_PIPE_CONNECTED;
    }

    void serve(const std::function<void(InstanceHandover)>& handler) {
        while (wait_for_client()) {
            ULONG client = 0;
            std::optional<InstanceHandover> handover;
            // Only a client process running as the same user is read from; others are disconnected
            // unread.
            if (GetNamedPipeClientProcessId(pipe_.get(), &client) &&
                process_is_user(client, sid_)) {
                handover = receive_handover(pipe_.get());
            }
            if (handover) {
                char answer = kAcknowledged;
                transfer(pipe_.get(), true, &answer, 1, kClientPatience);
                // On a pipe, FlushFileBuffers waits until the client has read the answer, so
                // disconnecting next cannot discard it.
                FlushFileBuffers(pipe_.get());
            }
            DisconnectNamedPipe(pipe_.get());
            if (handover) {
                // The handler runs on this thread after the client is released, so handovers are
                // handled one at a time and the next client waits until it returns.
                handler(std::move(*handover));
            }
        }
    }

    UniqueHandle mutex_;
    UniqueHandle pipe_;
    UniqueHandle stop_;
    std::wstring pipe_name_;
    std::wstring sid_;
    std::thread thread_;
};

std::expected<UniqueHandle, std::string> connect_to_primary(const std::wstring& pipe_name,
                                                            std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        UniqueHandle pipe(CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        if (pipe) {
            return pipe;
        }
        const DWORD code = GetLastError();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Not found means the pipe is not there yet, and busy means another client has it; both
        // are retried until the deadline, and every other error ends the attempt.
        if ((code != ERROR_FILE_NOT_FOUND && code != ERROR_PIPE_BUSY) || left.count() <= 0) {
            return failure("the running instance does not answer");
        }
        if (code == ERROR_PIPE_BUSY) {
            // Waits at most 50 ms for a free instance, or for what is left of the patience when
            // that is less.
            WaitNamedPipeW(pipe_name.c_str(),
                           static_cast<DWORD>(std::min<std::int64_t>(left.count(), 50)));
        } else {
            std::this_thread::sleep_for(50ms);
        }
    }
}

std::expected<void, std::string> hand_over(const std::wstring& pipe_name, const std::wstring& sid,
                                           const InstanceHandover& launch,
                                           std::chrono::milliseconds patience) {
    auto pipe = connect_to_primary(pipe_name, patience);
    if (!pipe) {
        return std::unexpected(pipe.error());
    }
    ULONG server = 0;
    // The server process must run as this user before anything is sent, so a pipe of that name
    // made by another user's process never receives the launch.
    if (!GetNamedPipeServerProcessId(pipe->get(), &server) || !process_is_user(server, sid)) {
        return std::unexpected(std::string("the running instance belongs to another user"));
    }
    std::string bytes = frame_handover(launch);
    char answer = 0;
    // The connect, the write and the read each get the full patience, so the whole handover can
    // take up to about three times it.
    if (!transfer(pipe->get(), true, bytes.data(), static_cast<DWORD>(bytes.size()), patience) ||
        !transfer(pipe->get(), false, &answer, 1, patience) || answer != kAcknowledged) {
        return std::unexpected(std::string("the running instance did not take the launch over"));
    }
    return {};
}

}  // namespace

std::expected<InstanceClaim, InstanceClaimError> claim_single_instance(
    const Environment&, std::string_view identifier, const InstanceHandover& launch,
    std::chrono::milliseconds patience) {
    const auto unavailable = [](std::string text) {
        return std::unexpected(
            InstanceClaimError{InstanceClaimError::Kind::Unavailable, std::move(text)});
    };
    const std::wstring sid = current_user_sid();
    if (sid.empty()) {
        return unavailable(failure("cannot read the current user").error());
    }
    // Pipe names are seen by every session and user; the user's SID keeps them apart.
    const std::wstring pipe_name = L"\\\\.\\pipe\\" + widen(identifier) + L"-sip-" + sid;
    const std::wstring mutex_name = widen(identifier) + L"-sim";
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, mutex_name.c_str()));
    if (!mutex) {
        return unavailable(failure("cannot create the instance mutex").error());
    }
    // After a successful CreateMutexW, ERROR_ALREADY_EXISTS means another process made the mutex
    // first; it is created unowned, so its existence alone marks the primary.
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        // The pipe exists before the server thread starts, so a client that connects early is seen
        // as ERROR_PIPE_CONNECTED by the first wait.
        UniqueHandle pipe = create_pipe(pipe_name, sid, true);
        if (!pipe) {
            return unavailable(failure("cannot create the instance pipe").error());
        }
        UniqueHandle stop(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!stop) {
            return unavailable(failure("cannot create the stop event").error());
        }
        return InstanceClaim{std::make_unique<Win32PrimaryInstance>(
            std::move(mutex), std::move(pipe), std::move(stop), pipe_name, sid)};
    }
    if (auto handed = hand_over(pipe_name, sid, launch, patience); !handed) {
        return std::unexpected(
            InstanceClaimError{InstanceClaimError::Kind::NoAnswer, handed.error()});
    }
    // A claim with no primary tells the caller its launch went to the running instance.
    return InstanceClaim{nullptr};
}

}  // namespace torlu::platform
