#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/record_json.h"

// The answer to a free-text question, from the local recall or the cloud, with the places it
// leads to. Each record declares its JSON form beside it.
namespace torlu {

struct DirectLink {
    std::string label;
    std::string uri;
    std::string kind;
};
TORLU_DECLARE_RECORD_JSON(DirectLink)

struct AskAnswer {
    std::string headline;
    std::string body;
    std::string goalReminder;
    std::optional<std::string> matchedThreadId;
    std::optional<std::string> matchedThreadTitle;
    std::vector<DirectLink> directLinks;
    bool hasExactMatch = false;
    std::string source;
    std::optional<std::string> aiBackend;
};
TORLU_DECLARE_RECORD_JSON(AskAnswer)

}  // namespace torlu
