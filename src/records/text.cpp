#include "records/text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

#include "platform/utf8.h"

namespace torlu::text {
namespace {

// Decodes the character that starts at `offset`; invalid bytes count as one non-space unit.
UChar32 decode_at(std::string_view text, std::size_t offset, std::size_t& next) {
    std::int32_t index = static_cast<std::int32_t>(offset);
    UChar32 code = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index,
            static_cast<std::int32_t>(text.size()), code);
    next = static_cast<std::size_t>(index);
    return code;
}

bool is_white_space(UChar32 code) {
    return code >= 0 && u_hasBinaryProperty(code, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = 0;
        if (!is_white_space(decode_at(text, begin, next))) {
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

std::string to_lower(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t utf16_length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &utf16_length, text.data(),
                         static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> source(static_cast<std::size_t>(utf16_length) + 1);
    u_strFromUTF8WithSub(source.data(), utf16_length + 1, nullptr, text.data(),
                         static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return to_ascii_lower(text);
    }
    status = U_ZERO_ERROR;
    const std::int32_t lower_length =
        u_strToLower(nullptr, 0, source.data(), utf16_length, "", &status);
    status = U_ZERO_ERROR;
    std::vector<UChar> lower(static_cast<std::size_t>(lower_length) + 1);
    u_strToLower(lower.data(), lower_length + 1, source.data(), utf16_length, "", &status);
    if (U_FAILURE(status)) {
        return to_ascii_lower(text);
    }
    status = U_ZERO_ERROR;
    std::int32_t utf8_length = 0;
    u_strToUTF8(nullptr, 0, &utf8_length, lower.data(), lower_length, &status);
    status = U_ZERO_ERROR;
    std::string result(static_cast<std::size_t>(utf8_length), '\0');
    u_strToUTF8(result.data(), utf8_length + 1, nullptr, lower.data(), lower_length, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
        return to_ascii_lower(text);
    }
    return result;
}

std::string to_ascii_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

bool is_valid_utf8(std::string_view bytes) {
    return platform::is_valid_utf8(bytes);
}

bool is_alphanumeric(char32_t code) {
    const auto c = static_cast<UChar32>(code);
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) {
        return true;
    }
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::vector<std::string_view> split_words(std::string_view text, bool (*is_word_char)(char32_t)) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = 0;
        const UChar32 code = decode_at(text, offset, next);
        if (code < 0 || !is_word_char(static_cast<char32_t>(code))) {
            pieces.push_back(text.substr(start, offset - start));
            start = next;
        }
        offset = next;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::size_t count_chars(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::string_view first_chars(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

}  // namespace torlu::text
