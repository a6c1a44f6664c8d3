#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace torlu::testing {

// What the fake service answers to one request.
struct ScriptedAnswer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    // Waited out before answering, or until the service closes (a slow peer that a test need not
    // wait for at its end).
    std::chrono::milliseconds delay{0};
    // Sent as the `Location` header (for 3xx answers).
    std::optional<std::string> location;
    // Waited out after the status line, the headers and the first half of the body, before the
    // rest: a body that stalls (the loopback server here only; ignored on Windows). Like the
    // delay, it ends when the service closes.
    std::chrono::milliseconds body_stall{0};
};

// One request as the fake service received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;  // names as sent
    std::string body;

    // The first value of a header (names compared without regard to case), if sent.
    std::optional<std::string> header(std::string_view name) const;
};

// A stand-in for the cloud service inside the test process, on 127.0.0.1 with a port of its own.
// Answers are scripted per path: each request takes the next answer of its path not given yet,
// and once all were given the last one answers again (answers added later come next). A path with
// no script answers 404 {"error":"not scripted"}. Every request is recorded, whatever its method.
class FakeCloudService {
  public:
    FakeCloudService();
    FakeCloudService(const FakeCloudService&) = delete;
    FakeCloudService& operator=(const FakeCloudService&) = delete;
    ~FakeCloudService();

    // "http://127.0.0.1:PORT", for ORVANE_CLOUD_SYNC_URL.
    std::string base_url() const;
    int port() const { return port_; }

    void answer(const std::string& path, ScriptedAnswer answer);
    void answer(const std::string& path, int status, std::string body) {
        ScriptedAnswer scripted;
        scripted.status = status;
        scripted.body = std::move(body);
        answer(path, std::move(scripted));
    }

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests_to(std::string_view path) const;

  private:
    // The HTTP server on loopback that hands each request to `serve`; one form per system.
    struct Listener;

    // Records the request, waits out the answer's delay and gives the answer.
    ScriptedAnswer serve(RecordedRequest request);
    ScriptedAnswer next_answer(const std::string& path);
    // Waits `how_long`, or less once the service closes.
    void wait_unless_closing(std::chrono::milliseconds how_long);
    // Ends every answer's delay and stall now, so the server stops without waiting them out.
    void end_delays();

    std::unique_ptr<Listener> listener_;
    int port_ = 0;
    mutable std::mutex mutex_;
    struct Script {
        std::vector<ScriptedAnswer> answers;
        std::size_t given = 0;
    };
    std::map<std::string, Script> script_;
    std::vector<RecordedRequest> requests_;
    std::condition_variable closing_changed_;
    bool closing_ = false;
};

}  // namespace torlu::testing
