/*
 * Writes the out-of-memory answer as one JSON string, one piece at a time, with the name escaped
 * and its non-UTF-8 bytes replaced.
 */
#include "frame/headless/memory_short_answer.h"

#include <optional>

#include "frame/commands/guarded_answer.h"
#include "platform/utf8.h"

namespace torlu::headless {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// UTF-8 text as the inside of a JSON string.
void write_escaped(std::ostream& out, std::string_view text) {
    constexpr std::string_view kHex = "0123456789abcdef";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20) {
            out << "\\u00" << kHex[byte >> 4] << kHex[byte & 0xF];
        } else {
            out << c;
        }
    }
}

}  // namespace

void write_memory_short_answer(std::ostream& out, std::string_view name) noexcept {
    try {
        out << "\"TORLU could not finish ";
        // If the first invalid byte is at index 2, bytes 0 and 1 are written, then the
        // replacement, and scanning resumes at index 3.
        while (!name.empty()) {
            const std::optional<std::size_t> invalid = platform::first_invalid_utf8(name);
            write_escaped(out, name.substr(0, invalid.value_or(name.size())));
            if (!invalid) {
                break;
            }
            out << kReplacementCharacter;
            name.remove_prefix(*invalid + 1);
        }
        out << ": " << commands::kNotEnoughMemoryReason << "\"\n" << std::flush;
    } catch (...) {
        // A stream set to throw: nothing more can be said.
    }
}

}  // namespace torlu::headless
