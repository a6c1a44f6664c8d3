/*
 * Text helpers over UTF-8 string views. Trimming, lower-casing and the letter test pass straight
 * to the platform's Unicode routines, while ASCII folding, word splitting and character counting
 * walk the bytes here. count_chars and first_chars treat every byte that is not a continuation
 * byte (10xxxxxx) as the start of a character.
 */
#include "records/text.h"

#include "platform/unicode_text.h"
#include "platform/utf8.h"

namespace torlu::text {

std::string_view trim(std::string_view text) {
    return platform::trim_white_space(text);
}

std::string to_lower(std::string_view text) {
    return platform::lower_case(text);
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
    return platform::is_letter_or_number(code);
}

std::vector<std::string_view> split_words(std::string_view text, bool (*is_word_char)(char32_t)) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    std::size_t offset = 0;
    while (offset < text.size()) {
        std::size_t next = 0;
        const std::int32_t code = platform::decode_utf8_at(text, offset, next);
        // A byte that does not decode closes the current piece just as a separator does, and the
        // next piece starts where decoding resumes.
        if (code < 0 || !is_word_char(static_cast<char32_t>(code))) {
            pieces.push_back(text.substr(start, offset - start));
            start = next;
        }
        offset = next;
    }
    // The piece after the last separator is always pushed, so empty text gives one empty piece.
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
            // Cuts at the start byte of character count+1: "héllo" with count 2 returns "hé", its
            // first three bytes.
            if (seen == count) {
                return text.substr(0, i);
            }
            ++seen;
        }
    }
    return text;
}

}  // namespace torlu::text
