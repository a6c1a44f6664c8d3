// The Unicode rules from ICU, the system's Unicode library here.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

#include "platform/unicode_text.h"

namespace torlu::platform {
namespace {

// U8_NEXT and U8_PREV give a negative code for an ill-formed sequence, so a bad byte counts as not
// white space and trimming stops there.
bool is_white_space(UChar32 code) {
    return code >= 0 && u_hasBinaryProperty(code, UCHAR_WHITE_SPACE);
}

// The fallback when ICU fails: it lowers only A to Z and leaves every other byte, including UTF-8
// sequences, as it is.
std::string ascii_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

}  // namespace

// Decodes the code point that starts at `offset` and sets `next` past it; an ill-formed sequence
// gives a negative code, but `next` still moves forward. `offset` must be inside `text`.
std::int32_t decode_utf8_at(std::string_view text, std::size_t offset, std::size_t& next) {
    std::int32_t index = static_cast<std::int32_t>(offset);
    UChar32 code = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index,
            static_cast<std::int32_t>(text.size()), code);
    next = static_cast<std::size_t>(index);
    return code;
}

// The forward pass skips leading white space; the backward pass then walks back from the end,
// never past `begin`. For example, a no-break space (two bytes), then "ab", then a space gives
// "ab".
std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = 0;
        if (!is_white_space(decode_utf8_at(text, begin, next))) {
            break;
        }
        begin = next;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::int32_t index = static_cast<std::int32_t>(end);
        UChar32 code = 0;
        U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), static_cast<std::int32_t>(begin),
                index, code);
        if (!is_white_space(code)) {
            break;
        }
        end = static_cast<std::size_t>(index);
    }
    return text.substr(begin, end - begin);
}

// Each ICU step is first called with no buffer to learn the size it needs, then again to fill it.
// Ill-formed UTF-8 becomes U+FFFD, and the empty locale uses the root case rules. If any step
// fails, the ASCII lowering of the original text is returned.
std::string lower_case(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t utf16_length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &utf16_length, text.data(),
                         static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    // The sizing call leaves a buffer-overflow status, which would make the next call fail unless
    // it is cleared.
    status = U_ZERO_ERROR;
    // The extra unit leaves room for the terminator that the conversion writes.
    std::vector<UChar> source(static_cast<std::size_t>(utf16_length) + 1);
    u_strFromUTF8WithSub(source.data(), utf16_length + 1, nullptr, text.data(),
                         static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return ascii_lower(text);
    }
    status = U_ZERO_ERROR;
    const std::int32_t lower_length =
        u_strToLower(nullptr, 0, source.data(), utf16_length, "", &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> lower(static_cast<std::size_t>(lower_length) + 1);
    u_strToLower(lower.data(), lower_length + 1, source.data(), utf16_length, "", &status);
    if (U_FAILURE(status)) {
        return ascii_lower(text);
    }
    status = U_ZERO_ERROR;
    std::int32_t utf8_length = 0;
    u_strToUTF8(nullptr, 0, &utf8_length, lower.data(), lower_length, &status);
    status = U_ZERO_ERROR;
    std::string result(static_cast<std::size_t>(utf8_length), '\0');
    u_strToUTF8(result.data(), utf8_length + 1, nullptr, lower.data(), lower_length, &status);
    // The length was fixed by the sizing call, so a warning that no terminator fits is not a
    // failure.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return ascii_lower(text);
    }
    return result;
}

// Counts as letters everything with the Alphabetic property, and as numbers decimal digits, letter
// numbers and other numbers. For example, superscript two (U+00B2) passes through its type.
bool is_letter_or_number(char32_t code) {
    const auto c = static_cast<UChar32>(code);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) {
        return true;
    }
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace torlu::platform
