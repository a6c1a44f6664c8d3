/*
 * Defines the JSON forms of the two answer records declared in the header, one macro call for
 * each.
 */
#include "cloud/ask/ask_answer.h"

#include "records/json_form.h"

namespace torlu {

TORLU_RECORD_JSON(DirectLink, label, uri, kind)

TORLU_RECORD_JSON(AskAnswer, headline, body, goalReminder, matchedThreadId, matchedThreadTitle,
                  directLinks, hasExactMatch, source, aiBackend)

}  // namespace torlu
