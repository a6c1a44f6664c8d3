#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torlu::cloud {

// An absolute address parsed by the rules of the WHATWG URL Standard, as browsers parse it: the
// scheme and the host of special schemes lower-cased, IP addresses normalised ("127.1" is
// "127.0.0.1", "[0:0:0:0:0:0:0:1]" is "[::1]"), international domains in their ASCII form, a
// default port dropped, "." and ".." segments resolved, and what needs it percent-encoded.
struct Url {
    std::string scheme;
    std::string username;
    std::string password;
    // Serialised: IPv6 addresses keep their brackets. None for addresses such as "mailto:x".
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    // Path segments; for an opaque path ("mailto:x") the single text after the scheme instead.
    std::vector<std::string> path;
    bool opaque_path = false;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool special() const;
    // "/a/b", or the opaque path as it stands.
    std::string pathname() const;
    // The whole address in its normalised text form.
    std::string href() const;
};

// Parses an absolute address. Input that is not valid UTF-8 is refused too.
std::optional<Url> parse_url(std::string_view input);

// Resolves `input` (absolute or relative, such as "/auth/refresh") against `base`.
std::optional<Url> resolve_url(const Url& base, std::string_view input);

// Splits a query ("a=1&b=x+y") into its pairs, percent-decoded with "+" read as a blank,
// in their order, repeats kept.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view query);

// Percent-decodes bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

}  // namespace torlu::cloud
