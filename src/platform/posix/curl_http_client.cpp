#include "platform/posix/curl_http_client.h"

#include <curl/curl.h>

namespace torlu::platform {
namespace {

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;

// How long the transfer sleeps at most between looks at the "give up" flag.
constexpr int kGiveUpLookMilliseconds = 100;

// curl_easy_perform, but looking at the "give up" flag at least every tenth of a second: the
// easy interface's own loop wakes only once a second while the peer is silent. A transfer given
// up is removed from the multi handle, which closes its connection; a name lookup still under
// way is left to its thread (CURLOPT_QUICK_EXIT). None when given up.
std::optional<CURLcode> perform_unless_given_up(CURL* curl, const HttpLimits& limits) {
    if (limits.give_up == nullptr) {
        return curl_easy_perform(curl);
    }
    CurlMulti multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    std::optional<CURLcode> result;
    int running = 1;
    while (!told_to_give_up(limits)) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = curl_multi_info_read(multi.get(), &left);
            result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result
                                                                        : CURLE_FAILED_INIT;
            break;
        }
        if (curl_multi_poll(multi.get(), nullptr, 0, kGiveUpLookMilliseconds, nullptr) !=
            CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

struct BodySink {
    std::string* body;
    std::size_t limit;
    bool over_limit = false;
};

// Stops the transfer once the answer would pass the limit: returning less than was given makes
// libcurl end it with a write error, which `send` tells apart from a transport failure.
std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t length = size * count;
    if (sink->body->size() + length > sink->limit) {
        sink->body->append(data, sink->limit - sink->body->size());
        sink->over_limit = true;
        return 0;
    }
    sink->body->append(data, length);
    return length;
}

class CurlHttpClient final : public HttpClient {
  public:
    CurlHttpClient(CurlEasy handle, HttpLimits limits)
        : handle_(std::move(handle)), limits_(limits) {}

    std::expected<HttpResponse, std::string> send(const HttpRequest& request) override;

  private:
    CurlEasy handle_;
    HttpLimits limits_;
};

std::expected<HttpResponse, std::string> CurlHttpClient::send(const HttpRequest& request) {
    CURL* curl = handle_.get();
    // Accept "*/*" stands as the only default; an empty "Expect:" keeps libcurl from waiting on
    // a 100-continue round trip before sending a body.
    curl_slist* raw_headers = curl_slist_append(nullptr, "Accept: */*");
    raw_headers = curl_slist_append(raw_headers, "Expect:");
    if (!request.body) {
        // Keeps libcurl from naming a form type for the empty body it sends.
        raw_headers = curl_slist_append(raw_headers, "Content-Type:");
    }
    for (const auto& header : request.headers) {
        raw_headers = curl_slist_append(raw_headers, (header.name + ": " + header.value).c_str());
    }
    CurlList headers(raw_headers);
    if (!headers) {
        return std::unexpected("out of memory");
    }

    HttpResponse response;
    BodySink sink{&response.body, limits_.max_body_bytes};
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total_time.count()));
    // The time limit ends a transfer still waiting for its name, but libcurl would then wait for
    // its resolver thread, as long as the system's resolver takes (150 s with a name server that
    // never answers under "options timeout:30 attempts:5"). The thread is left to end on its own.
    curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    if (request.direct) {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    if (request.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
    } else if (request.method != "GET" && request.method != "HEAD") {
        // An empty body, said so with "Content-Length: 0", so the peer does not wait for one.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    }

    const std::optional<CURLcode> performed = perform_unless_given_up(curl, limits_);
    if (!performed) {
        return std::unexpected(std::string(kGivenUpText));
    }
    const CURLcode result = *performed;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.body_over_limit = sink.over_limit;
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && sink.over_limit)) {
        if (response.status != 0) {
            response.body_cut = true;
            return response;
        }
        return std::unexpected(error_text[0] != '\0' ? std::string(error_text)
                                                     : std::string(curl_easy_strerror(result)));
    }
    return response;
}

}  // namespace

void init_http_globally() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

std::expected<std::unique_ptr<HttpClient>, std::string> CurlHttpClientFactory::build() const {
    CurlEasy handle(curl_easy_init());
    if (!handle) {
        return std::unexpected("curl_easy_init failed");
    }
    return std::make_unique<CurlHttpClient>(std::move(handle), limits_);
}

}  // namespace torlu::platform
