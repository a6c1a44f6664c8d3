/*
 * Tests the helpers that register a URL scheme on Windows: finding the program's own path, running
 * a program quietly, and quoting reg argument lists into one Windows command line. A local
 * splitter reads a command line back into arguments, so the quoting is checked both against fixed
 * strings and by a full round trip.
 */
#include "platform/url_scheme.h"

#include <gtest/gtest.h>

#include "platform/windows_command_line.h"

namespace torlu::platform {
namespace {

// Each call must return normally, whether the list is empty, names a program that does not exist,
// or names one that does; reaching SUCCEED is the whole check.
TEST(UrlSchemeRegistration, QuietRunSurvivesMissingPrograms) {
    run_program_quietly({});
    run_program_quietly({"/nonexistent/torlu-test-program"});
    run_program_quietly({"true"});
    SUCCEED();
}

TEST(UrlSchemeRegistration, ExecutablePathIsThisProgram) {
    const auto path = current_executable_path();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->is_absolute());
    EXPECT_TRUE(std::filesystem::exists(*path));
}

// Splits a command line the way CommandLineToArgvW does for arguments after the program name.
std::vector<std::string> split_windows_command_line(std::string_view line) {
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::string argument;
        bool quoted = false;
        // An argument ends at unquoted space or tab; while a quote is open, whitespace stays part
        // of the argument.
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            std::size_t backslashes = 0;
            // Backslashes are counted first because their meaning depends on whether a quote
            // follows them.
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                // Before a quote, each pair of backslashes gives one backslash and an odd one left
                // over escapes the quote: three backslashes then a quote give one backslash and a
                // literal quote, while two give one backslash and toggle quoting.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                // Backslashes not followed by a quote are all kept as they are.
                argument.append(backslashes, '\\');
                // Checked again because the backslash run may have ended at the end of the line or
                // at unquoted whitespace.
                if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
                    argument += line[i++];
                }
            }
        }
        // Pushed even when empty, so a bare pair of quotes reads back as an empty argument.
        arguments.push_back(argument);
    }
    return arguments;
}

TEST(WindowsCommandLine, QuotingFollowsTheArgvRules) {
    struct Case {
        const char* argument;
        const char* quoted;
    };
    // An argument is quoted when it is empty or holds a space or quote. Inside quotes, backslashes
    // before a quote are doubled: in the path ending in a backslash, that one becomes two so the
    // closing quote stays a quote.
    const Case cases[] = {
        {"add", "add"},
        {"", "\"\""},
        {"URL Protocol", "\"URL Protocol\""},
        {"C:\\Program Files\\TORLU\\", "\"C:\\Program Files\\TORLU\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"C:\\plain\\path", "C:\\plain\\path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_windows_argument(c.argument), c.quoted) << c.argument;
    }
}

// Empty strings, trailing backslash runs, backslashes before a quote and embedded tabs must all
// come back unchanged after joining and splitting.
TEST(WindowsCommandLine, EveryArgumentReadsBackUnchanged) {
    const std::vector<std::string> arguments = {
        "add",
        "HKCU\\Software\\Classes\\orvane-torlu\\shell\\open\\command",
        "/ve",
        "/d",
        "\"C:\\Users\\Ann Lee\\TORLU\\torlu.exe\" \"%1\"",
        "",
        "trailing\\\\",
        "\\\\\"",
        "tab\there",
        "/f"};
    EXPECT_EQ(split_windows_command_line(windows_command_line(arguments)), arguments);
}

// Three reg runs under the current user's classes key set the protocol's default value, an empty
// URL Protocol value, and the open command with the executable and %1 each quoted. /f makes reg
// overwrite without asking.
TEST(WindowsCommandLine, RegRunsRegisterTheSchemeForTheUser) {
    const auto runs = url_scheme_reg_arguments("C:\\Apps\\TORLU\\torlu.exe");
    const std::vector<std::vector<std::string>> expected = {
        {"add", "HKCU\\Software\\Classes\\orvane-torlu", "/ve", "/d", "URL:TORLU Protocol", "/f"},
        {"add", "HKCU\\Software\\Classes\\orvane-torlu", "/v", "URL Protocol", "/d", "", "/f"},
        {"add", "HKCU\\Software\\Classes\\orvane-torlu\\shell\\open\\command", "/ve", "/d",
         "\"C:\\Apps\\TORLU\\torlu.exe\" \"%1\"", "/f"},
    };
    EXPECT_EQ(runs, expected);
}

}  // namespace
}  // namespace torlu::platform
