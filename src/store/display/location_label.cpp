/*
 * Turns a captured location into its label. A web address shows only its host and port, and a path
 * shows its last part.
 */
#include "store/display/display_helpers.h"
#include "store/display/text_replace.h"

namespace torlu::store {
namespace {

std::string_view strip_repeated_prefix(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) {
        text.remove_prefix(prefix.size());
    }
    return text;
}

LocationLabel web_label(std::string_view uri) {
    std::string host(strip_repeated_prefix(address_host_and_port(uri), "www."));
    if (host.find(kRedactionMarker) != std::string::npos) {
        // A redacted last label is shown as ".com" so the host still reads as a domain. For
        // example, "mail.[REDACTED_SECRET]" becomes "mail.com"; markers elsewhere are dropped.
        host = detail::replace_all(host, ".[REDACTED_SECRET]", ".com");
        host = detail::replace_all(host, kRedactionMarker, "");
    }
    return {std::move(host), "tab"};
}

LocationLabel file_label(std::string_view uri) {
    const std::string_view last = last_path_part(uri);
    // A path ending in a separator has no last part, so the whole text is shown unchanged.
    if (last.empty()) {
        return {std::string(uri), "file"};
    }
    return {sanitize_redaction_markers(last), "file"};
}

}  // namespace

std::string_view address_host_and_port(std::string_view uri) {
    std::string_view rest = strip_repeated_prefix(uri, "https://");
    rest = strip_repeated_prefix(rest, "http://");
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    return authority;
}

LocationLabel location_label(std::string_view uri) {
    if (uri.starts_with("http://") || uri.starts_with("https://")) {
        return web_label(uri);
    }
    return file_label(uri);
}

}  // namespace torlu::store
