/*
 * Turns arbitrary bytes into UTF-8. It keeps each whole valid sequence and replaces one byte at a
 * time otherwise, with validity judged by is_valid_utf8 on exactly the announced length.
 */
#include "platform/utf8_lossy.h"

#include "platform/utf8.h"

namespace torlu::platform {
namespace {

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

}  // namespace

std::string to_utf8_lossy(std::string_view bytes) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = sequence_length(static_cast<unsigned char>(bytes.front()));
        // After a failure only one byte is dropped, so each continuation byte that follows also
        // becomes U+FFFD. For example E2 82 41 gives FFFD FFFD 'A'.
        if (length != 0 && length <= bytes.size() && is_valid_utf8(bytes.substr(0, length))) {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        } else {
            text.append(kReplacement);
            bytes.remove_prefix(1);
        }
    }
    return text;
}

}  // namespace torlu::platform
