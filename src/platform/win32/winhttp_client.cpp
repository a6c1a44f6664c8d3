/*
 * Sends one HTTP request through WinHTTP's blocking calls and returns its status and body. send
 * splits the URL, opens session, connection and request handles in that order, sets timeouts from
 * one overall deadline, turns off redirects and cookies, then sends, receives and reads the body
 * in 16 KiB pieces up to the byte limit. A GiveUpWatch runs beside the request for its whole life
 * so the give-up flag can break a call that is waiting on the peer.
 */
#include "platform/win32/winhttp_client.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "platform/os_error.h"
#include "platform/win32/wide_text.h"

namespace torlu::platform {
namespace {

// Owns a WinHTTP handle and closes it on destruction; forget lets the owner drop a handle another
// thread has already closed, so it is not closed twice.
class InternetHandle {
  public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    InternetHandle(InternetHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    InternetHandle& operator=(InternetHandle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    ~InternetHandle() {
        if (handle_ != nullptr) {
            WinHttpCloseHandle(handle_);
        }
    }
    HINTERNET get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // For a handle already closed elsewhere.
    void forget() { handle_ = nullptr; }

  private:
    HINTERNET handle_ = nullptr;
};

// Reads the last error at once, so it must be called before any other call can change it.
std::unexpected<std::string> failure(std::string_view call) {
    return std::unexpected(std::string(call) + ": " + last_os_error_text());
}

struct UrlParts {
    std::wstring host;
    std::wstring path_and_query;
    INTERNET_PORT port = 0;
    bool secure = false;
};

std::expected<UrlParts, std::string> split_url(const std::string& url) {
    const std::wstring wide = widen(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof(parts);
    // A length of -1 with a null pointer asks WinHttpCrackUrl for pointers into wide rather than
    // copies, so wide must outlive parts, as it does here.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
        return failure("WinHttpCrackUrl");
    }
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
        return std::unexpected("only http and https addresses are supported");
    }
    UrlParts split;
    split.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    // WinHTTP takes an IPv6 host without its brackets.
    if (split.host.size() >= 2 && split.host.front() == L'[' && split.host.back() == L']') {
        split.host = split.host.substr(1, split.host.size() - 2);
    }
    split.path_and_query.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    split.path_and_query.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (split.path_and_query.empty()) {
        split.path_and_query = L"/";
    }
    split.port = parts.nPort;
    split.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    return split;
}

// WinHTTP's calls block for as long as the peer takes, within the time limit. Closing the
// request's handle is what ends the call under way on it; this closes it, from a thread of its
// own, once the limits say to give up. Made after the handle and gone before it.
class GiveUpWatch {
  public:
    GiveUpWatch(const HttpLimits& limits, InternetHandle& request) : request_(request) {
        if (limits.give_up == nullptr) {
            return;
        }
        // The mutex is local and exists only because condition_variable_any needs a lock; the wait
        // ends on a stop request or after 100 ms to poll the flag again, and its predicate never
        // ends it early.
        watcher_ = std::jthread([this, limits](std::stop_token stop) {
            std::mutex mutex;
            std::unique_lock lock(mutex);
            while (!stop.stop_requested()) {
                if (told_to_give_up(limits)) {
                    // fired_ is set before the close so that the owner, seeing a call fail because
                    // of it, already reads it as given up.
                    fired_ = true;
                    WinHttpCloseHandle(request_.get());
                    return;
                }
                wake_.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
            }
        });
    }
    GiveUpWatch(const GiveUpWatch&) = delete;
    GiveUpWatch& operator=(const GiveUpWatch&) = delete;
    // Joining first ensures the watcher can no longer touch the handle; if it closed the handle,
    // forget keeps InternetHandle's destructor from closing it a second time.
    ~GiveUpWatch() {
        if (watcher_.joinable()) {
            watcher_.request_stop();
            watcher_.join();
        }
        if (fired_) {
            request_.forget();
        }
    }

    bool fired() const { return fired_; }

  private:
    InternetHandle& request_;
    std::atomic<bool> fired_{false};
    std::condition_variable_any wake_;
    std::jthread watcher_;  // last: started once the rest is in place
};

class WinHttpClient final : public HttpClient {
  public:
    explicit WinHttpClient(HttpLimits limits) : limits_(limits) {}
    std::expected<HttpResponse, std::string> send(const HttpRequest& request) override;

  private:
    HttpLimits limits_;
};

std::expected<HttpResponse, std::string> WinHttpClient::send(const HttpRequest& request) {
    // One deadline covers the whole exchange, and remaining_ms never gives less than 1 ms, so even
    // a spent budget never sets a timeout of 0.
    const auto deadline = std::chrono::steady_clock::now() + limits_.total_time;
    const auto remaining_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::int64_t>(left.count(), 1));
    };
    if (told_to_give_up(limits_)) {
        return std::unexpected(std::string(kGivenUpText));
    }
    auto url = split_url(request.url);
    if (!url) {
        return std::unexpected(url.error());
    }
    // No user agent; loopback requests go past any proxy.
    const DWORD access =
        request.direct ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY;
    InternetHandle session(
        WinHttpOpen(nullptr, access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session && !request.direct) {
        // Systems before Windows 8.1 know only the configured proxy.
        session = InternetHandle(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session) {
        return failure("WinHttpOpen");
    }
    const int timeout = remaining_ms();
    // Resolve, connect, send and receive each get the whole time left at this point as their own
    // limit; the read loop checks the deadline itself.
    WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout);
    InternetHandle connection(WinHttpConnect(session.get(), url->host.c_str(), url->port, 0));
    if (!connection) {
        return failure("WinHttpConnect");
    }
    const std::wstring method = widen(request.method);
    InternetHandle handle(WinHttpOpenRequest(
        connection.get(), method.c_str(), url->path_and_query.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, url->secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) {
        return failure("WinHttpOpenRequest");
    }
    // Declared after handle, so the watch is destroyed first and its thread has stopped before
    // handle closes.
    const GiveUpWatch watch(limits_, handle);
    // When the watcher closed the handle, a failing call reports the given-up text, since its
    // error then comes from that close and not from the peer.
    const auto failed = [&watch](std::string_view call) -> std::unexpected<std::string> {
        if (watch.fired()) {
            return std::unexpected(std::string(kGivenUpText));
        }
        return failure(call);
    };
    // Redirects are not followed, so a 3xx status and its body come back to the caller as they
    // are.
    DWORD redirects = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(handle.get(), WINHTTP_OPTION_REDIRECT_POLICY, &redirects, sizeof(redirects));
    DWORD disabled = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(handle.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof(disabled));

    std::wstring headers = L"Accept: */*\r\n";
    for (const auto& header : request.headers) {
        headers += widen(header.name) + L": " + widen(header.value) + L"\r\n";
    }
    // The body is passed whole to the send call, with its total length equal to its size, so no
    // WinHttpWriteData follows; an absent or empty body sends no data.
    const std::string body = request.body.value_or(std::string());
    if (!WinHttpSendRequest(handle.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                            body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0)) {
        return failed("WinHttpSendRequest");
    }
    if (!WinHttpReceiveResponse(handle.get(), nullptr)) {
        return failed("WinHttpReceiveResponse");
    }
    HttpResponse response;
    DWORD status = 0;
    DWORD status_size = sizeof(status);
    if (!WinHttpQueryHeaders(handle.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return failed("WinHttpQueryHeaders");
    }
    response.status = static_cast<long>(status);
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        // A passed deadline or a failed read ends with what has arrived so far, marked body_cut,
        // unless the watcher caused the failure.
        if (std::chrono::steady_clock::now() >= deadline ||
            !WinHttpReadData(handle.get(), buffer, sizeof(buffer), &got)) {
            if (watch.fired()) {
                return std::unexpected(std::string(kGivenUpText));
            }
            response.body_cut = true;
            return response;
        }
        if (got == 0) {
            break;
        }
        // room counts the bytes still allowed: with a limit of 20000 and 16384 held it is 3616, so
        // a full 16384-byte read keeps 3616 and sets body_over_limit. The body never grows past
        // the limit, so room cannot wrap.
        const std::size_t room = limits_.max_body_bytes - response.body.size();
        if (got > room) {
            response.body.append(buffer, room);
            response.body_over_limit = true;
            break;
        }
        response.body.append(buffer, got);
    }
    // The watcher may fire after the last read succeeded; the response then still counts as given
    // up.
    if (watch.fired()) {
        return std::unexpected(std::string(kGivenUpText));
    }
    return response;
}

}  // namespace

void init_http_globally() {}

std::expected<std::unique_ptr<HttpClient>, std::string> WinHttpClientFactory::build() const {
    return std::make_unique<WinHttpClient>(limits_);
}

}  // namespace torlu::platform
