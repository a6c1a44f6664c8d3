/*
 * Performs one authenticated call to the cloud service. It loads the saved session, refreshes it
 * when it is due or after a 401, and checks that the resolved endpoint stays on the session's own
 * service before the bearer token is sent. Each pass of the loop reloads the session file, so the
 * pass after a refresh uses the renewed token, and the refreshed flag allows only one refresh.
 */
#include "cloud/cloud_api.h"

#include "cloud/cloud_request.h"
#include "cloud/protected_files.h"
#include "cloud/saved_session.h"
#include "cloud/service_url.h"
#include "cloud/session_expiry.h"
#include "cloud/session_refresh.h"
#include "records/json.h"

namespace torlu::cloud {
namespace {

// The bearer token goes only to the session's own service: an endpoint that would resolve to
// another scheme, host or port is refused like one that does not resolve.
std::optional<Url> endpoint_on_service(const Url& base, std::string_view path) {
    // Example: for a base on port 443, a path that resolves to another host or to port 8443 yields
    // none, just like a path that does not resolve.
    auto endpoint = resolve_endpoint(base, path);
    if (!endpoint || endpoint->scheme != base.scheme || endpoint->host != base.host ||
        endpoint->port != base.port) {
        return std::nullopt;
    }
    return endpoint;
}

}  // namespace

std::expected<ParsedJson, std::string> cloud_api_request(const Context& context,
                                                         std::string_view method,
                                                         std::string_view path,
                                                         const std::optional<OrderedJson>& body) {
    // A session set aside by an interrupted logout is settled before the session file is read.
    if (auto settled = settle_before_reading(context); !settled) {
        return std::unexpected(settled.error());
    }
    bool refreshed = false;
    while (true) {
        auto session = load_session_file(context);
        if (!session) {
            return std::unexpected(session.error());
        }
        // An expires_at of 0 or less means the expiry is unknown and never triggers the early
        // refresh; after one refresh, an expiry that is still due does not trigger another.
        if (!refreshed && session->expires_at > 0 &&
            is_due_for_refresh(session->expires_at, unix_now(context.clock))) {
            if (auto renewed = refresh_session(context, false); !renewed) {
                return std::unexpected(renewed.error());
            }
            refreshed = true;
            continue;
        }
        auto base = session_base_url(context.env, session->cloud_url);
        if (!base) {
            return std::unexpected(base.error());
        }
        auto endpoint = endpoint_on_service(*base, path);
        if (!endpoint) {
            return std::unexpected("Invalid TORLU service URL");
        }
        auto client = build_cloud_client(context);
        if (!client) {
            return std::unexpected(client.error());
        }
        auto response = (*client)->send(cloud_request(method, *endpoint, body, session->token));
        // Quitting is reported with its own text before the generic connection failure is checked,
        // so it is not shown to the user as a network problem.
        if (stopped_at_quit(response)) {
            return std::unexpected(std::string(kRequestStoppedAtQuit));
        }
        if (!response) {
            return std::unexpected("Could not contact TORLU. Check your connection and try again.");
        }
        // A 401 is dropped unread, so one whose body broke off still leads to the refresh.
        if (response->status == 401 && !refreshed) {
            if (auto renewed = refresh_session(context, true); !renewed) {
                return std::unexpected(renewed.error());
            }
            refreshed = true;
            continue;
        }
        // Checked only after the 401 branch, so a cut-off body on any other status is reported as
        // a connection failure rather than an invalid answer.
        if (response->body_cut) {
            return std::unexpected("Could not contact TORLU. Check your connection and try again.");
        }
        auto answer = read_answer_json(*response);
        if (!answer) {
            return std::unexpected("Invalid response from TORLU");
        }
        return std::move(*answer);
    }
}

}  // namespace torlu::cloud
