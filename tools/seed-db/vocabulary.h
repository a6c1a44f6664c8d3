/*
 * Fixed word lists from which the thread planner builds every title, path and address, by random
 * picks and, for kWebPages, also by fixed index. Changing an entry, its position or a list's
 * length changes the generated rows, which calls for raising kFixtureVersion.
 */
#pragma once

#include <array>
#include <string_view>

// The words fixtures are made of: applications, sites, folders and topics a collector on a
// developer's or office worker's PC would see.
namespace torlu::seeder::words {

using namespace std::string_view_literals;

// The marker the collector leaves where it removed a secret.
inline constexpr std::string_view kSecretMarker = "[REDACTED_SECRET]";

// Home-folder owners for every generated path; with three of them, one fixture holds paths under
// different homes.
inline constexpr std::array kUsers = {"dana"sv, "marco"sv, "priya"sv};

// Each repo names both a folder under source/repos and the executable in an engineering thread's
// console title.
inline constexpr std::array kRepos = {"ledger"sv,      "atlas-api"sv, "billing-service"sv,
                                      "desktop-app"sv, "infra"sv,     "design-tokens"sv};

inline constexpr std::array kSourceFiles = {"main.cpp"sv,    "parser.rs"sv,    "export.ts"sv,
                                            "rounding.py"sv, "README.md"sv,    "schema.sql"sv,
                                            "Dockerfile"sv,  "config.yaml"sv,  "invoice.go"sv,
                                            "App.tsx"sv,     "build.gradle"sv, "CMakeLists.txt"sv};

inline constexpr std::array kSourceFolders = {"src"sv, "lib"sv, "tests"sv, "scripts"sv, "docs"sv};

// Several entries span two folders but reach under_home as one part, as in `Documents/Finance`.
inline constexpr std::array kDocumentFolders = {"Documents/Finance"sv, "Documents/Contracts"sv,
                                                "Desktop"sv,           "Downloads"sv,
                                                "Documents/Hiring"sv,  "OneDrive/Shared"sv};

// Drawn for document titles, file locations, downloads and root goals; two of these names are also
// spelled out literally in the design and general planners.
inline constexpr std::array kDocuments = {
    "Q3 Budget.xlsx"sv,     "Vendor contract v4.docx"sv, "offer-letter.pdf"sv,
    "invoice-2291.pdf"sv,   "Board deck.pptx"sv,         "Interview notes.docx"sv,
    "expenses-march.csv"sv, "Roadmap 2025.xlsx"sv,       "Harbor brief.docx"sv,
    "team-photo.png"sv,     "meeting-notes.txt"sv,       "Travel receipts.pdf"sv};

struct WebPage {
    std::string_view host;
    std::string_view path;
    std::string_view title;
};

inline constexpr std::array kWebPages = {
    WebPage{"github.com", "/orvane-labs/ledger/pull/418",
            "Fix rounding in ledger export by dana · Pull Request #418"},
    WebPage{"github.com", "/orvane-labs/atlas-api/issues/77",
            "Rate limits ignore burst header #77"},
    WebPage{"stackoverflow.com", "/questions/71930142/how-to-return-expected-from-a-lambda",
            "c++ - How to return std::expected from a lambda - Stack Overflow"},
    WebPage{"docs.google.com", "/document/d/1xQv9/edit", "Q3 planning notes - Google Docs"},
    WebPage{"mail.google.com", "/mail/u/0/#inbox", "Inbox (12) - dana@example.com - Gmail"},
    WebPage{"en.cppreference.com", "/w/cpp/utility/expected", "std::expected - cppreference.com"},
    WebPage{"www.figma.com", "/file/k2Jd8/Harbor-redesign", "Harbor redesign – Figma"},
    WebPage{"calendar.google.com", "/calendar/u/0/r/week", "Google Calendar - Week of March 3"},
    WebPage{"jira.example.com", "/browse/LED-1207", "[LED-1207] Export totals off by a cent"},
    WebPage{"news.ycombinator.com", "/item?id=39113244", "Show HN: A tiny SQLite profiler"},
    WebPage{"www.notion.so", "/Hiring-loop-4b1e", "Hiring loop – Notion"},
    WebPage{"learn.microsoft.com", "/en-us/windows/win32/api/winuser/",
            "Winuser.h header - Win32 apps | Microsoft Learn"},
    WebPage{"localhost:5173", "/?surface=tray", "Vite + React"},
    WebPage{"app.example-hr.com", "/expenses/new", "New expense report"},
};

// `suffix` is appended to a thread's subject to form a window title, so an empty suffix leaves the
// bare subject.
struct AppInfo {
    std::string_view process;  // as the collector stores `app_name`
    std::string_view suffix;   // how its window titles end
};

// Used by engineering threads; two entries share a suffix and differ only in process spelling, so
// one editor appears under two `app_name` values.
inline constexpr std::array kEditorApps = {
    AppInfo{"code", " - Visual Studio Code"}, AppInfo{"Code.exe", " - Visual Studio Code"},
    AppInfo{"devenv", " - Microsoft Visual Studio"}, AppInfo{"notepad", " - Notepad"}};
// General threads use these, but plan_general writes its own titles, so their empty suffixes are
// never read there.
inline constexpr std::array kShellApps = {AppInfo{"pwsh", ""}, AppInfo{"powershell", ""},
                                          AppInfo{"WindowsTerminal", ""}};
inline constexpr std::array kOfficeApps = {
    AppInfo{"EXCEL.EXE", " - Excel"}, AppInfo{"WINWORD.EXE", " - Word"},
    AppInfo{"POWERPNT.EXE", " - PowerPoint"}, AppInfo{"AcroRd32", " - Adobe Acrobat Reader"},
    AppInfo{"explorer", " - File Explorer"}};
inline constexpr std::array kBrowserApps = {AppInfo{"chrome", " - Google Chrome"},
                                            AppInfo{"msedge", " - Microsoft Edge"}};
inline constexpr std::array kChatApps = {AppInfo{"slack", " - Slack"},
                                         AppInfo{"Teams", " | Microsoft Teams"},
                                         AppInfo{"OUTLOOK.EXE", " - Outlook"}};
// plan_design reads these suffixes; the first uses an en dash rather than a hyphen, like the
// design page's title in kWebPages.
inline constexpr std::array kDesignApps = {AppInfo{"Figma", " – Figma"},
                                           AppInfo{"mspaint", " - Paint"}};

// Topics feed titles, subjects and root goals across kinds, so the same phrase links threads of
// different kinds.
inline constexpr std::array kTopics = {
    "rounding errors"sv, "quarterly budget"sv, "onboarding flow"sv, "release notes"sv,
    "flaky CI"sv,        "API rate limits"sv,  "vendor contract"sv, "hiring loop"sv,
    "expense report"sv,  "tray popover"sv,     "export totals"sv,   "login redirect"sv};

// First names used in communication titles and root goals.
inline constexpr std::array kPeople = {"Alex"sv, "Sam"sv, "Jordan"sv, "Mina"sv, "Theo"sv, "Ravi"sv};

// The last entry is only spaces, so some threads get a drift note with no visible text.
inline constexpr std::array kDriftNotes = {"Unsent draft in Gmail to the vendor"sv,
                                           "Half-filled expense form left open"sv,
                                           "Switched to Slack three times during the review"sv,
                                           "Drifted into news.ycombinator.com"sv,
                                           "Reformat the totals table before sending"sv,
                                           "Kept reopening the same Stack Overflow answer"sv,
                                           "   "sv};

// Titles and names of the application's own windows and sibling programs, as the collector
// records them when nobody filters them out.
inline constexpr std::array kSelfThreadTitles = {"OrvaneTorlu.Collector - capture diagnostics"sv,
                                                 "orvane-torlu-desktop — Focus"sv,
                                                 "C:\\PROGRA~1\\ORVANE~1.EXE"sv,
                                                 "ORVANETORLU.COLLECTOR.EXE"sv,
                                                 "Settings - Orvane-Torlu-Desktop"sv,
                                                 "c:\\progra~1\\orvane~1.exe --tray"sv};

// Pairs a process name with a window title, unlike kSelfThreadTitles, which are bare thread
// titles.
struct SelfWindow {
    std::string_view app;
    std::string_view title;
};

inline constexpr std::array kSelfWindows = {
    SelfWindow{"OrvaneTorlu.Collector.exe", "OrvaneTorlu.Collector"},
    SelfWindow{"orvane-torlu-desktop", "TORLU Tray"},
    SelfWindow{"orvane-torlu-desktop", "TORLU by Orvane — Morning Report"},
    SelfWindow{"ORVANE~1.EXE", "TORLU — Workspace Memory"},
    SelfWindow{"OrvaneTorlu.McpServer.exe", "OrvaneTorlu.McpServer"}};

// The eight reasons the collector counts dropped captures under.
inline constexpr std::array kPrivacyReasons = {
    "password_field"sv, "password_manager"sv,      "incognito_window"sv, "banking_domain"sv,
    "secret_file"sv,    "redacted_secret_token"sv, "user_blocked_app"sv, "user_blocked_domain"sv};

}  // namespace torlu::seeder::words
