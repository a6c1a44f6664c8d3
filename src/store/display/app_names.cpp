/*
 * Turns process names into display names and recognizes text that comes from this application
 * itself. Both compare without regard to case.
 */
#include <array>
#include <utility>

#include "records/text.h"
#include "store/display/display_helpers.h"

namespace torlu::store {
namespace {

// The by-line the application puts into its own window titles.
constexpr std::string_view kMakerDomain = "orvane.com";

}  // namespace

std::string friendly_app_name(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNames = {{
        {"pwsh", "PowerShell"},
        {"powershell", "PowerShell"},
        {"code", "VS Code"},
        {"chrome", "Chrome"},
        {"msedge", "Edge"},
        {"notepad", "Notepad"},
        {"explorer", "Explorer"},
    }};
    // The lookup uses the trimmed, lowercased name, but an unknown name comes back trimmed in its
    // own case. For example, " Code " gives "VS Code", " MyTool " gives "MyTool", and "   " gives
    // "App".
    const std::string_view trimmed = text::trim(name);
    const std::string key = text::to_lower(trimmed);
    for (const auto& [process, display] : kNames) {
        if (key == process) {
            return std::string(display);
        }
    }
    if (trimmed.empty()) {
        return "App";
    }
    return std::string(trimmed);
}

bool is_self_text(std::string_view text) {
    const std::string lowered = text::to_lower(text);
    // The by-line is built from kMakerDomain and lowercased, like the text, so "Torlu by
    // Orvane.com" in a title matches. The other fragments are already lowercase, and any one found
    // anywhere in the text is enough.
    const std::string by_line = "torlu by " + text::to_lower(kMakerDomain);
    for (const std::string_view fragment :
         {std::string_view("orvane-torlu"), std::string_view("orvanetorlu"),
          std::string_view("orvane~1"), std::string_view("torlu tray"),
          std::string_view(by_line)}) {
        if (lowered.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace torlu::store
