// The fake cloud service's server here: cpp-httplib.
#include <httplib.h>

#include <stdexcept>

#include "support/fake_cloud_service.h"

namespace torlu::testing {

struct FakeCloudService::Listener {
    httplib::Server server;
    std::thread thread;
};

FakeCloudService::FakeCloudService() : listener_(std::make_unique<Listener>()) {
    // Each request is recorded and handed to serve, and the scripted answer it returns becomes the
    // response.
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded{request.method, request.path, {}, request.body};
        for (const auto& [name, value] : request.headers) {
            // httplib adds these itself; they were not sent.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT") {
                recorded.headers.emplace(name, value);
            }
        }
        const ScriptedAnswer answer = serve(std::move(recorded));
        response.status = answer.status;
        if (answer.location) {
            response.set_header("Location", *answer.location);
        }
        // With no stall the whole body goes out at once. Otherwise a content provider sends it in
        // two parts.
        if (answer.body_stall.count() == 0) {
            response.set_content(answer.body, answer.content_type);
            return;
        }
        response.set_content_provider(
            answer.body.size(), answer.content_type,
            [this, answer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // For a 10-byte body the first call, at offset 0, writes bytes 0 to 4. The next
                // call, at offset 5, waits out the stall and then writes bytes 5 to 9.
                const std::size_t half = answer.body.size() / 2;
                if (offset == 0) {
                    return sink.write(answer.body.data(), half);
                }
                // The pause comes only before the second part, so the client has seen half the
                // body when the stall begins.
                wait_unless_closing(answer.body_stall);
                return sink.write(answer.body.data() + offset, answer.body.size() - offset);
            });
    };
    httplib::Server& server = listener_->server;
    const std::string any = ".*";
    server.Get(any, handle);
    server.Post(any, handle);
    server.Put(any, handle);
    server.Patch(any, handle);
    server.Delete(any, handle);
    server.Options(any, handle);
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("the fake cloud service found no port on 127.0.0.1");
    }
    // The lambda captures a reference into listener_, which the destructor joins before the
    // listener is destroyed.
    listener_->thread = std::thread([&server] { server.listen_after_bind(); });
    // Requests wait in the listen queue until then, so this only keeps `stop` from racing it.
    for (int i = 0; i < 5000 && !server.is_running(); ++i) {
        // At most 5000 rounds of 1 ms, about 5 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

FakeCloudService::~FakeCloudService() {
    end_delays();
    listener_->server.stop();
    // listen_after_bind returns once stop has run, so the join follows stop.
    listener_->thread.join();
}

}  // namespace torlu::testing
