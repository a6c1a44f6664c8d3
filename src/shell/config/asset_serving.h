#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/config/asset_table.h"

namespace torlu::shell {

struct ServedAsset {
    std::string key;  // the table entry that answered
    std::string content_type;
    std::string body;
};

// The content type for a file name, by its extension ("application/octet-stream" when unknown).
std::string content_type_for(std::string_view key);

// Answers a page request for `path` from the table: the query is ignored, the root and every
// unknown path (or a file that fails to decompress) get the page "/index.html", and a page
// carries the content security policy as the first element of its head. Nothing only when
// "/index.html" itself cannot be produced.
std::optional<ServedAsset> serve_asset(const AssetTable& assets, std::string_view path,
                                       std::string_view content_security_policy);

// The page with a `<meta http-equiv="Content-Security-Policy">` placed first in its head, so
// the policy is in force before any script of the page is seen.
std::string insert_policy_meta(std::string_view html, std::string_view content_security_policy);

}  // namespace torlu::shell
