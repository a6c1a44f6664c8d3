#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torlu::cloud {

// The host parser of the URL Standard: for special schemes a domain (mapped to ASCII by IDNA)
// or an IPv4 address in any of its forms; an IPv6 address in brackets; for other schemes an
// opaque host, percent-encoded but otherwise kept as written. Answers the serialised host.
std::optional<std::string> parse_host(std::string_view input, bool special);

}  // namespace torlu::cloud
