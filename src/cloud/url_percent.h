#pragma once

#include <string>
#include <string_view>

namespace torlu::cloud {

// The percent-encode sets of the URL Standard, each a superset of the one before it (the
// query sets aside).
enum class PercentEncodeSet {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
    Userinfo,
};

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Writes every byte of `text` that is in `set` (and every non-ASCII byte) as "%XX".
std::string percent_encode(std::string_view text, PercentEncodeSet set);
void append_percent_encoded(std::string& out, char byte, PercentEncodeSet set);

}  // namespace torlu::cloud
