// The fake cloud service's server on Windows: a small HTTP/1.1 server over Winsock, one
// connection per request (the client under test builds a new one for every attempt). Debian ships
// cpp-httplib's implementation only as a Linux library.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <stdexcept>

#include "support/fake_cloud_service.h"

namespace torlu::testing {
namespace {

// Cap on the bytes buffered for one request: 16 << 20 = 16,777,216. It is checked after each parse
// attempt, so a request already complete in the buffer is still served.
constexpr std::size_t kMaxRequestBytes = 16 << 20;

// Reason phrase for the status line; a code not listed still goes out with its own number,
// followed by the text "Status".
std::string reason_of(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// ASCII-only lowercasing, so that header names can be matched whatever their case.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Reads one request (head and a Content-Length body); nothing when the peer closes early.
std::optional<RecordedRequest> read_request(SOCKET client) {
    std::string bytes;
    char buffer[16384];
    std::size_t head_end = std::string::npos;
    std::size_t body_length = 0;
    RecordedRequest request;
    // Each pass parses the head once its blank line is found, then checks whether the whole body
    // is in, and otherwise receives more bytes.
    for (;;) {
        if (head_end == std::string::npos) {
            head_end = bytes.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                std::string_view head(bytes.data(), head_end);
                const auto line_end = head.find("\r\n");
                // The request line is split at its first two spaces and the query is cut at '?':
                // "GET /a/b?x=1 HTTP/1.1" gives method "GET" and path "/a/b".
                const std::string_view first = head.substr(0, line_end);
                const auto space = first.find(' ');
                const auto second_space = first.find(' ', space + 1);
                request.method = std::string(first.substr(0, space));
                std::string target(first.substr(space + 1, second_space - space - 1));
                request.path = target.substr(0, target.find('?'));
                // When the head is only the request line, line_end is npos and nothing is left to
                // read as headers.
                head.remove_prefix(line_end == std::string_view::npos ? head.size() : line_end + 2);
                while (!head.empty()) {
                    const auto end = head.find("\r\n");
                    const std::string_view line = head.substr(0, end);
                    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
                    const auto colon = line.find(':');
                    // A header line without a colon is skipped.
                    if (colon == std::string_view::npos) {
                        continue;
                    }
                    std::string value(line.substr(colon + 1));
                    // Only leading spaces and tabs are trimmed from the value.
                    value.erase(0, value.find_first_not_of(" \t"));
                    std::string name(line.substr(0, colon));
                    // Content-Length is matched in any case, while the name is stored as sent;
                    // std::stoul throws on a value that is not a number.
                    if (lower(name) == "content-length") {
                        body_length = std::stoul(value);
                    }
                    request.headers.emplace(std::move(name), std::move(value));
                }
            }
        }
        // The body starts 4 bytes after head_end, past the blank line: with head_end 30 and
        // Content-Length 5, at least 39 bytes are needed. Any bytes beyond the body are dropped.
        if (head_end != std::string::npos && bytes.size() >= head_end + 4 + body_length) {
            request.body = bytes.substr(head_end + 4, body_length);
            return request;
        }
        if (bytes.size() > kMaxRequestBytes) {
            return std::nullopt;
        }
        const int got = recv(client, buffer, sizeof buffer, 0);
        // A result of 0 means the peer closed and a negative one means an error; both answer
        // nothing.
        if (got <= 0) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// send may take only part of the bytes, so it is repeated until all are out or a send fails.
void send_all(SOCKET client, std::string_view bytes) {
    while (!bytes.empty()) {
        const int sent = send(client, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

}  // namespace

// State shared by the acceptor thread, the connection threads and the destructor.
struct FakeCloudService::Listener {
    SOCKET socket = INVALID_SOCKET;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex connections_mutex;
    std::vector<std::thread> connections;
};

FakeCloudService::FakeCloudService() : listener_(std::make_unique<Listener>()) {
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        throw std::runtime_error("the fake cloud service could not start Winsock");
    }
    Listener& listener = *listener_;
    listener.socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof(address);
    if (listener.socket == INVALID_SOCKET ||
        bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(listener.socket, SOMAXCONN) != 0 ||
        getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the fake cloud service found no port on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The acceptor refers to `listener`, which stays alive in listener_ until the destructor has
    // joined every thread.
    listener.acceptor = std::thread([this, &listener] {
        for (;;) {
            const SOCKET client = accept(listener.socket, nullptr, nullptr);
            // accept fails once the destructor closes the socket; because stopping is set before
            // the close, that failure ends the loop, while any other failure is retried.
            if (client == INVALID_SOCKET) {
                if (listener.stopping) {
                    return;
                }
                continue;
            }
            std::lock_guard lock(listener.connections_mutex);
            // One thread per connection: it reads one request, sends the scripted answer with
            // Connection: close, then shuts the socket down both ways, including when no request
            // came.
            listener.connections.emplace_back([this, client] {
                if (auto request = read_request(client)) {
                    const ScriptedAnswer answer = serve(std::move(*request));
                    std::string response = "HTTP/1.1 " + std::to_string(answer.status) + " " +
                                           reason_of(answer.status) + "\r\n";
                    response += "Content-Type: " + answer.content_type + "\r\n";
                    // Content-Length is the body's byte count, since the client reads exactly that
                    // much.
                    response += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
                    if (answer.location) {
                        response += "Location: " + *answer.location + "\r\n";
                    }
                    response += "Connection: close\r\n\r\n" + answer.body;
                    send_all(client, response);
                }
                shutdown(client, SD_BOTH);
                closesocket(client);
            });
        }
    });
}

// The order matters: stopping is set before the socket is closed, so the acceptor returns instead
// of retrying, and the acceptor is joined before the connection list is walked, so no thread is
// added during the walk.
FakeCloudService::~FakeCloudService() {
    end_delays();
    listener_->stopping = true;
    closesocket(listener_->socket);
    listener_->acceptor.join();
    for (std::thread& connection : listener_->connections) {
        connection.join();
    }
    // Balances the WSAStartup call in the constructor.
    WSACleanup();
}

}  // namespace torlu::testing
