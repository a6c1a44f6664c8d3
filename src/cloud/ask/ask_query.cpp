/*
 * Reads a typed question into the forms that the recall search and the cloud request need: trimmed
 * and lowered text, the words that count, and three intent flags.
 */
#include "cloud/ask/ask_query.h"

#include <algorithm>
#include <initializer_list>

#include "records/text.h"

namespace torlu::cloud {
namespace {

// These characters stay inside a word, so "report-v2.pdf" and "my_file" each survive as one token.
bool is_token_char(char32_t code) {
    return code == U'-' || code == U'.' || code == U'_' || text::is_alphanumeric(code);
}

// Returns true on the first phrase that is found, and an empty phrase list gives false.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
    return std::ranges::any_of(
        phrases, [&](std::string_view phrase) { return text.find(phrase) != text.npos; });
}

}  // namespace

// The lowered form is made from the already trimmed text, so both fields cover the same words.
AskQuery make_ask_query(std::string_view query) {
    std::string trimmed(text::trim(query));
    std::string lowered = text::to_lower(trimmed);
    return {std::move(trimmed), std::move(lowered)};
}

std::vector<std::string> tokenize_ask_query(std::string_view lowered,
                                            std::span<const std::string_view> stop_words) {
    std::vector<std::string> tokens;
    for (std::string_view piece : text::split_words(lowered, is_token_char)) {
        // The length test counts bytes, so "go" is dropped and "api" is kept, and one three-byte
        // character also passes.
        piece = text::trim(piece);
        if (piece.size() < 3 || std::ranges::find(stop_words, piece) != stop_words.end()) {
            continue;
        }
        tokens.emplace_back(piece);
    }
    return tokens;
}

AskIntents detect_ask_intents(std::string_view lowered) {
    // Each flag is set on its own. For example, "what was i doing with the report yesterday" sets
    // file (from "report") and resume (from "doing" and "yesterday"), but not browser.
    return {
        .browser = contains_any(lowered, {"tab", "browser", "closed", "site", "link"}),
        .file = contains_any(lowered, {"file", "report", "doc", "pdf", "folder"}),
        .resume =
            contains_any(lowered, {"left off", "leave off", "doing", "next", "track", "yesterday"}),
    };
}

}  // namespace torlu::cloud
