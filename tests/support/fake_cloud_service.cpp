/*
 * Handles the fake service's requests: serve logs each request under the mutex, takes the next
 * scripted answer for its path, then sleeps out that answer's delay on a condition variable that
 * end_delays wakes early. Each path keeps its answers with a cursor `given`, and once they run out
 * the last answer repeats. Tests read copies of the log, taken under the same lock.
 */
#include "support/fake_cloud_service.h"

#include <cctype>

namespace torlu::testing {
namespace {

// Header names match without regard to ASCII case; each char goes to tolower as unsigned char,
// since a negative value would be undefined behaviour.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (same_name(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// The path is copied before the request is moved into the log, and the lock is dropped before
// next_answer, which takes the non-recursive mutex again.
ScriptedAnswer FakeCloudService::serve(RecordedRequest request) {
    const std::string path = request.path;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    ScriptedAnswer answer = next_answer(path);
    wait_unless_closing(answer.delay);
    return answer;
}

void FakeCloudService::wait_unless_closing(std::chrono::milliseconds how_long) {
    if (how_long.count() > 0) {
        std::unique_lock lock(mutex_);
        // The predicate skips the wait when closing is already set, and it holds through spurious
        // wakeups.
        closing_changed_.wait_for(lock, how_long, [this] { return closing_; });
    }
}

void FakeCloudService::end_delays() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    closing_changed_.notify_all();
}

std::string FakeCloudService::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeCloudService::answer(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    script_[path].answers.push_back(std::move(answer));
}

// With answers A and B, requests get A, B, B, B; adding C then makes the next request get C, since
// `given` is 2 and the count is now 3.
ScriptedAnswer FakeCloudService::next_answer(const std::string& path) {
    std::lock_guard lock(mutex_);
    auto found = script_.find(path);
    if (found == script_.end() || found->second.answers.empty()) {
        ScriptedAnswer unscripted;
        unscripted.status = 404;
        unscripted.body = R"({"error":"not scripted"})";
        return unscripted;
    }
    Script& script = found->second;
    if (script.given < script.answers.size()) {
        return script.answers[script.given++];
    }
    return script.answers.back();
}

std::vector<RecordedRequest> FakeCloudService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FakeCloudService::requests_to(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> matching;
    for (const auto& request : requests_) {
        if (request.path == path) {
            matching.push_back(request);
        }
    }
    return matching;
}

}  // namespace torlu::testing
