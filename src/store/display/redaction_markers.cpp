#include "records/text.h"
#include "store/display/display_helpers.h"
#include "store/display/text_replace.h"

namespace torlu::store {

std::string sanitize_redaction_markers(std::string_view text) {
    // Longest forms first, so a starred marker or one followed by ".txt" becomes one word with
    // no star or extension left behind.
    std::string out = detail::replace_all(text, "*[REDACTED_SECRET].txt", "Private Note");
    out = detail::replace_all(out, "[REDACTED_SECRET].txt", "Private Note");
    out = detail::replace_all(out, "*[REDACTED_SECRET]", "Private text");
    out = detail::replace_all(out, "[REDACTED_SECRET]", "Private text");
    return std::string(text::trim(out));
}

}  // namespace torlu::store
