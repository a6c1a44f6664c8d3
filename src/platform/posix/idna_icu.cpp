/*
 * Converts a domain name to its ASCII form with ICU's UTS #46 processing, nontransitional, with
 * bidi and ContextJ checks; any failure gives no name.
 */
#include <unicode/uidna.h>

#include <cstdint>
#include <memory>

#include "platform/idna.h"

namespace torlu::platform {
namespace {

struct IdnaDeleter {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UIDNA, IdnaDeleter> idna(
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The output buffer gets four bytes per input byte plus 64, so a 10-byte name gets 104. A
    // longer result makes ICU set a failure status, and then no name is returned.
    std::string out(domain.size() * 4 + 64, '\0');
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<int32_t>(domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Empty labels, length limits and hyphen placement are let through. Any other error flag
    // rejects the name.
    constexpr std::uint32_t kIgnored =
        UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
        UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    if ((info.errors & ~kIgnored) != 0) {
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    // An empty result, as from an empty input, is refused.
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

}  // namespace torlu::platform
