// Windows' own ICU (icu.dll) has no import library in this tool chain, so the Unicode rules come
// from the tables generated at build time from the build machine's ICU.
#include "platform/unicode_tables.h"
#include "platform/unicode_text.h"

namespace torlu::platform {

std::int32_t decode_utf8_at(std::string_view text, std::size_t offset, std::size_t& next) {
    return unicode_tables::decode_utf8_at(text, offset, next);
}

std::string_view trim_white_space(std::string_view text) {
    return unicode_tables::trim_white_space(text);
}

std::string lower_case(std::string_view text) {
    return unicode_tables::lower_case(text);
}

bool is_letter_or_number(char32_t code) {
    return unicode_tables::is_letter_or_number(code);
}

}  // namespace torlu::platform
