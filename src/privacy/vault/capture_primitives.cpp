/*
 * Turns a fixed catalogue of seven capture sources into the list the user sees, taking each
 * source's on or off state from the policy's primitives map. build_capture_primitives walks the
 * catalogue in order and asks shown_enabled about each entry, which falls back to the entry's own
 * default when the map holds no key for it. get_capture_primitives loads the policy and hands it
 * straight to the builder.
 */
#include "privacy/vault/capture_primitives.h"

#include <array>
#include <string_view>

namespace torlu::privacy {
namespace {

// One catalogue row; its text is static and copied into every answer, enabled_when_missing is the
// state shown when the policy has no entry for id, and recommended_off is passed through
// untouched.
struct CatalogueEntry {
    std::string_view id;
    std::string_view title;
    std::string_view subtitle;
    bool enabled_when_missing;
    bool recommended_off;
};

// The order here is the order shown to the user; only the last two entries default to off when
// missing, and both are flagged recommended off.
constexpr std::array<CatalogueEntry, 7> kCatalogue = {{
    {"active_windows", "Active Apps & Windows",
     "Remembers which desktop apps and documents you were working in.", true, false},
    {"clipboard_history", "Clipboard Bridges",
     "Connects copied items across apps while keeping passwords hidden.", true, false},
    {"file_changes", "Saved & Edited Files",
     "Tracks files changed in Desktop, Downloads, and project folders.", true, false},
    {"chrome_mv3", "Chrome Browser Tabs",
     "Saves open tabs and unsaved form drafts if your browser closes unexpectedly.", true, false},
    {"focus_cadence", "Work Focus Rhythm",
     "Scores active tasks so passing browsing never clutters your workspace.", true, false},
    {"active_call_audio", "Meeting Audio (Off by Default)",
     "Optional local-only voice context only when you turn it on manually.", false, true},
    {"visual_fallback", "Screen Captures (Blocked by Policy)",
     "Zero continuous screenshots are ever taken or saved by TORLU.", false, true},
}};

// Screen captures are blocked by policy: whatever the file says, they show and stay off.
constexpr std::string_view kAlwaysOff = "visual_fallback";

// Looks the id up exactly in the policy map: a map holding clipboard_history=false shows that
// source off, while an empty map shows it on from its default. The always-off test runs first, so
// a stored true never wins for screen captures.
bool shown_enabled(const policy::PolicyFile& policy, const CatalogueEntry& entry) {
    if (entry.id == kAlwaysOff) {
        return false;
    }
    const auto stored = policy.primitives.find(std::string(entry.id));
    return stored == policy.primitives.end() ? entry.enabled_when_missing : stored->second;
}

}  // namespace

std::vector<CapturePrimitive> build_capture_primitives(const policy::PolicyFile& policy) {
    std::vector<CapturePrimitive> primitives;
    // Reserving the catalogue size up front means the seven push_backs never reallocate.
    primitives.reserve(kCatalogue.size());
    for (const auto& entry : kCatalogue) {
        primitives.push_back(CapturePrimitive{
            .id = std::string(entry.id),
            .title = std::string(entry.title),
            .subtitle = std::string(entry.subtitle),
            .enabled = shown_enabled(policy, entry),
            .recommendedOff = entry.recommended_off,
        });
    }
    return primitives;
}

std::vector<CapturePrimitive> get_capture_primitives(Context& context) {
    return build_capture_primitives(policy::load_policy(context.env));
}

}  // namespace torlu::privacy
