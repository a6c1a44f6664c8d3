#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A free-text question about recent work, read the way the recall search and the cloud request
// need it: the words that count, and what kind of answer the user seems to want.
namespace torlu::cloud {

// The question trimmed of white space as typed, and the same lower-cased for every comparison.
struct AskQuery {
    std::string trimmed;
    std::string lowered;
};

AskQuery make_ask_query(std::string_view query);

// Words too common in questions about one's own work to tell threads apart.
inline constexpr std::array<std::string_view, 33> kAskStopWords = {
    "where",  "what",   "that",      "this",  "was",   "the",   "with",   "from",   "have",
    "open",   "find",   "show",      "did",   "when",  "were",  "about",  "into",   "your",
    "there",  "leave",  "left",      "off",   "doing", "next",  "should", "finish", "recent",
    "latest", "reopen", "yesterday", "today", "work",  "worked"};

// The words of the lowered query in order, duplicates kept: split at every character that is
// neither alphanumeric nor one of "-", "." and "_", pieces under 3 bytes and stop words dropped.
std::vector<std::string> tokenize_ask_query(std::string_view lowered,
                                            std::span<const std::string_view> stop_words);

// Phrases anywhere in the lowered query, also inside longer words ("table" asks for a tab).
struct AskIntents {
    bool browser = false;
    bool file = false;
    bool resume = false;
};

AskIntents detect_ask_intents(std::string_view lowered);

}  // namespace torlu::cloud
