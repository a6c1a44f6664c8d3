#include "support/fake_cloud_service.h"

#include <httplib.h>

#include <cctype>
#include <stdexcept>

namespace torlu::testing {
namespace {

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

FakeCloudService::FakeCloudService() : server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex_);
            RecordedRequest recorded{request.method, request.path, {}, request.body};
            for (const auto& [name, value] : request.headers) {
                // httplib adds these itself; they were not sent.
                if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                    name != "LOCAL_PORT") {
                    recorded.headers.emplace(name, value);
                }
            }
            requests_.push_back(std::move(recorded));
        }
        const ScriptedAnswer answer = next_answer(request.path);
        if (answer.delay.count() > 0) {
            std::this_thread::sleep_for(answer.delay);
        }
        response.status = answer.status;
        if (answer.location) {
            response.set_header("Location", *answer.location);
        }
        response.set_content(answer.body, answer.content_type);
    };
    const std::string any = ".*";
    server_->Get(any, handle);
    server_->Post(any, handle);
    server_->Put(any, handle);
    server_->Patch(any, handle);
    server_->Delete(any, handle);
    server_->Options(any, handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the fake cloud service found no port on 127.0.0.1");
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Requests wait in the listen queue until then, so this only keeps `stop` from racing it.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeCloudService::~FakeCloudService() {
    server_->stop();
    thread_.join();
}

std::string FakeCloudService::base_url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeCloudService::answer(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    script_[path].answers.push_back(std::move(answer));
}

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
