#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "records/json_fwd.h"
#include "records/parsed_json.h"

namespace torlu::cloud {

// One authenticated call to the cloud service: `method` to `path` (beginning with "/", at the
// root of the session's service) with the bearer token of the saved session and, when given,
// `body` as JSON. A session that a logout cut short left set aside is settled first. A session
// due for refresh is refreshed first; a 401 answer to a call that has not refreshed yet is
// followed by one forced refresh and one retry. At most one refresh and two requests to `path`
// per call.
//
// Answers the JSON value of the answer body whatever its status (the caller reads "error" and
// the like), or an error text: "No saved cloud session", the credential lock's texts (only while
// something is set aside), the session file's own texts, the refresh's texts, "Invalid TORLU
// service URL", "Could not contact TORLU. Check your connection and try again." or "Invalid
// response from TORLU" (empty, not JSON, or past 4 MiB). The value is freed without asking for
// memory.
//
// Blocks for up to three requests of 12 s each and about 2 s of waiting for the credential lock:
// never call it on the UI thread.
std::expected<ParsedJson, std::string> cloud_api_request(const Context& context,
                                                         std::string_view method,
                                                         std::string_view path,
                                                         const std::optional<OrderedJson>& body);

}  // namespace torlu::cloud
