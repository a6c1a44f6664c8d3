#include "store/display/display_helpers.h"

#include <gtest/gtest.h>

namespace torlu::store {

inline void PrintTo(const LocationLabel& value, std::ostream* os) {
    *os << "{\"" << value.label << "\", \"" << value.kind << "\"}";
}

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(SanitizeRedactionMarkers, ReplacesEachMarkerFormOnce) {
    const TextCase cases[] = {
        {"  *[REDACTED_SECRET].txt  ", "Private Note"},
        {"[REDACTED_SECRET][REDACTED_SECRET]", "Private textPrivate text"},
        {"[REDACTED_SECRET].TXT", "Private text.TXT"},
        {"notes/[REDACTED_SECRET].txt", "notes/Private Note"},
        {"key=*[REDACTED_SECRET] end", "key=Private text end"},
        {"[redacted_secret]", "[redacted_secret]"},
        {"\u00a0\u2003 plain title \u3000", "plain title"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitize_redaction_markers(c.input), c.expected) << c.input;
    }
}

TEST(FriendlyAppName, MapsKnownProcessesAndKeepsOthers) {
    const TextCase cases[] = {
        {" code ", "VS Code"},
        {"CODE", "VS Code"},
        {"pwsh", "PowerShell"},
        {"PowerShell", "PowerShell"},
        {"msedge", "Edge"},
        {"chrome", "Chrome"},
        {"notepad", "Notepad"},
        {"Explorer", "Explorer"},
        {"  Figma Desktop ", "Figma Desktop"},
        {"code.exe", "code.exe"},
        {"", "App"},
        {" \t\u2003", "App"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(friendly_app_name(c.input), c.expected) << c.input;
    }
}

TEST(IsSelfText, RecognisesTheApplicationsOwnWindows) {
    const std::pair<const char*, bool> cases[] = {
        {"C:\\PROGRA~1\\ORVANE~1\\torlu.exe", true},
        {"OrvaneTorlu.Collector", true},
        {"orvane-torlu-desktop", true},
        {"Torlu Tray", true},
        {"Torlu by Orvane.com — settings", true},
        {"Torlu", false},
        {"Orvane docs", false},
        {"", false},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(is_self_text(input), expected) << input;
    }
}

struct LabelCase {
    const char* uri;
    const char* label;
    const char* kind;
};

TEST(LocationLabel, WebAddressesShowTheirHost) {
    const LabelCase cases[] = {
        {"https://www.example.com/docs/page?x=1", "example.com", "tab"},
        {"http://www.www.example.com", "example.com", "tab"},
        {"https://https://example.com/a", "example.com", "tab"},
        {"https://localhost:5173/app", "localhost:5173", "tab"},
        {"https://bank.[REDACTED_SECRET]/login", "bank.com", "tab"},
        {"https://[REDACTED_SECRET]/secret", "", "tab"},
        {"https://Example.COM/Path", "Example.COM", "tab"},
        {"https://", "", "tab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(location_label(c.uri), (LocationLabel{c.label, c.kind})) << c.uri;
    }
}

TEST(LocationLabel, WebAddressLabelsNeverCarryCredentialsQueriesOrFragments) {
    const LabelCase cases[] = {
        {"https://user:token@github.com/org/repo", "github.com", "tab"},
        {"https://user@www.example.com:8443/x", "example.com:8443", "tab"},
        {"https://a@b:c@host.io/path@x", "host.io", "tab"},
        {"https://host.io?token=abc", "host.io", "tab"},
        {"https://host.io#access_token=abc", "host.io", "tab"},
        {"http://me:pw@[REDACTED_SECRET]?q=1", "", "tab"},
        {"https://host.io/path?next=user@evil.com", "host.io", "tab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(location_label(c.uri), (LocationLabel{c.label, c.kind})) << c.uri;
    }
}

TEST(LocationLabel, PathsShowTheirFileName) {
    const LabelCase cases[] = {
        {"C:\\Users\\me\\notes\\*[REDACTED_SECRET].txt", "Private Note", "file"},
        {"C:\\Users\\me\\", "C:\\Users\\me\\", "file"},
        {"/home/me/ plan.md ", "plan.md", "file"},
        {"/home/me/Documents/", "/home/me/Documents/", "file"},
        {"/srv/share/[REDACTED_SECRET].txt", "Private Note", "file"},
        {"report.docx", "report.docx", "file"},
        {"", "", "file"},
        {"HTTPS://example.com/page", "page", "file"},
        {"ftp://example.com", "example.com", "file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(location_label(c.uri), (LocationLabel{c.label, c.kind})) << c.uri;
    }
}

TEST(SplitPathParts, KeepsTheNonEmptyPieces) {
    using Parts = std::vector<std::string>;
    const std::pair<const char*, Parts> cases[] = {
        {"C:\\\\Users/me\\file.txt/", {"C:", "Users", "me", "file.txt"}},
        {"\\\\server\\share\\", {"server", "share"}},
        {"/usr/local/bin", {"usr", "local", "bin"}},
        {"file.txt", {"file.txt"}},
        {"", {}},
        {"//\\", {}},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(split_path_parts(input), expected) << input;
    }
}

TEST(LocalPaths, DrivePathsAndAbsolutePosixPathsAreLocal) {
    struct Case {
        const char* text;
        bool local;
        const char* last_part;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\plan.docx", true, "plan.docx"},
        {"Editing D:\\work\\a.md", true, "a.md"},
        {"/home/me/plan.docx", true, "plan.docx"},
        {"/home/me/Documents/", true, ""},
        {"/", true, ""},
        {"home/me/plan.docx", false, "plan.docx"},
        {" /home/me/plan.docx", false, "plan.docx"},
        {"https://example.com/a", false, "a"},
        {"\\\\server\\share\\a.xlsx", false, "a.xlsx"},
        {"A/B test results", false, "B test results"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_local_path(c.text), c.local) << c.text;
        EXPECT_EQ(last_path_part(c.text), c.last_part) << c.text;
    }
}

TEST(CategoryLabel, MatchesWholeCategoriesExactly) {
    const TextCase cases[] = {
        {"local_files", "Files"}, {"engineering", "Workspace"}, {"browser_tabs", "Browser"},
        {"Local_files", "App"},   {"general", "App"},           {"", "App"},
        {"engineering ", "App"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(category_label(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace torlu::store
