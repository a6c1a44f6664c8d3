#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torlu::platform {

// A domain name in its ASCII form by UTS #46 as the URL Standard asks for it: non-transitional,
// with the bidi and joiner checks, without the hyphen and DNS length checks. Nothing when the
// name is not valid or comes out empty.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace torlu::platform
