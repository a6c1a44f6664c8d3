// The desktop callback link, which any local program can hand over: any bytes give the code and
// state or one of the two refusals; what is accepted is two tokens of the sign-in form that read
// back the same from a link built of them; and any address the parser accepts reads back from its
// own text as the same address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cloud/sign_in/callback_link.h"
#include "cloud/tokens.h"
#include "cloud/url.h"

namespace {

void check_address_round_trip(std::string_view text) {
    auto url = torlu::cloud::parse_url(text);
    if (!url) {
        return;
    }
    const std::string written = url->href();
    auto again = torlu::cloud::parse_url(written);
    if (!again || again->href() != written) {
        std::abort();
    }
}

void check_callback(std::string_view text) {
    auto proof = torlu::cloud::read_callback_link(text);
    if (!proof) {
        if (proof.error() != "Invalid TORLU desktop callback" &&
            proof.error() != "This callback needs a new TORLU desktop sign-in") {
            std::abort();
        }
        return;
    }
    if (!torlu::cloud::is_opaque_token(proof->code) ||
        !torlu::cloud::is_opaque_token(proof->state)) {
        std::abort();
    }
    auto again = torlu::cloud::read_callback_link(
        "orvane-torlu://auth/callback?code=" + proof->code + "&state=" + proof->state);
    if (!again || *again != *proof) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_address_round_trip(text);
    (void)torlu::cloud::parse_form_urlencoded(text);
    check_callback(text);
    return 0;
}
