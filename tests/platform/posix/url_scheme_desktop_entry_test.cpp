/*
 * Tests the desktop entry that makes the program the handler of the orvane-torlu URL scheme. It
 * covers the entry text from url_handler_desktop_entry, how that function quotes and escapes the
 * executable's path in the Exec line, which paths it refuses, where user_applications_dir puts the
 * entry, and how register_url_scheme writes it and then calls a runner. The runner is a lambda
 * that records or counts argument lists, so nothing is actually launched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/desktop_entry.h"
#include "platform/fake/fake_environment.h"
#include "platform/url_scheme.h"
#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

// Answers the text after "Exec=" on the first line that starts with it, or an empty string when
// there is no such line; substr(5) skips the five characters of "Exec=".
std::string exec_line(const std::string& entry) {
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Exec=")) {
            return line.substr(5);
        }
    }
    return {};
}

TEST(UrlSchemeDesktopEntry, NamesTheSchemeAndTheExecutable) {
    const auto entry = url_handler_desktop_entry("/opt/torlu/torlu");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->starts_with("[Desktop Entry]\n"));
    EXPECT_NE(entry->find("\nMimeType=x-scheme-handler/orvane-torlu;\n"), std::string::npos);
    EXPECT_NE(entry->find("\nType=Application\n"), std::string::npos);
    EXPECT_EQ(exec_line(*entry), "/opt/torlu/torlu %u");
}

// Quotes only where a reserved character needs them: a launcher that reads Exec word by word
// would otherwise look for a program whose name starts with a quote.
TEST(UrlSchemeDesktopEntry, ExecPathIsQuotedOnlyWhereNeededAndEscaped) {
    struct Case {
        const char* path;
        const char* exec;
    };
    // As these cases show, letters, digits, -_.+,=@:/ and non-ASCII stay bare, while a space, ~, a
    // quote, brackets or shell characters bring double quotes. A % doubles to %% whether quoted or
    // not. In the entry text, each $, ` and " inside quotes carries two backslashes, and each
    // backslash becomes four.
    const Case cases[] = {
        {"/home/a b/torlu", "\"/home/a b/torlu\" %u"},
        {"/x/100%/torlu", "/x/100%%/torlu %u"},
        {"/opt/a-b_c.d/v1.2+x,y=z@host:8/torlu", "/opt/a-b_c.d/v1.2+x,y=z@host:8/torlu %u"},
        {"/x/caf\u00e9/torlu", "/x/caf\u00e9/torlu %u"},
        {"/x/~/torlu", "\"/x/~/torlu\" %u"},
        {"/x/it's/torlu", "\"/x/it's/torlu\" %u"},
        {"/x/(1)/a*b?#c|d<e>f/torlu", "\"/x/(1)/a*b?#c|d<e>f/torlu\" %u"},
        {"/x/100% a/torlu", "\"/x/100%% a/torlu\" %u"},
        {"/x/$HOME/`id`/torlu", "\"/x/\\\\$HOME/\\\\`id\\\\`/torlu\" %u"},
        {"/x/\"q\"/torlu", "\"/x/\\\\\"q\\\\\"/torlu\" %u"},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\" %u"},
        {"/x/semi;colon&amp", "\"/x/semi;colon&amp\" %u"},
    };
    for (const Case& c : cases) {
        const auto entry = url_handler_desktop_entry(c.path);
        ASSERT_TRUE(entry) << c.path;
        EXPECT_EQ(exec_line(*entry), c.exec) << c.path;
    }
}

TEST(UrlSchemeDesktopEntry, PathsThatWouldChangeTheEntryAreRefused) {
    // Control characters, DEL, bytes that are not UTF-8 and the empty path all make
    // url_handler_desktop_entry answer nothing.
    for (const char* path :
         {"/x/new\nline/torlu", "/x/tab\t/torlu", "/x/cr\r", "/x/\x7f", "/x/\xff\xfe", ""}) {
        EXPECT_FALSE(url_handler_desktop_entry(path)) << path;
    }
}

TEST(UrlSchemeDesktopEntry, ApplicationsFolderFollowsXdgDataHome) {
    FakeEnvironment env;
    // With no HOME and no XDG_DATA_HOME there is no folder. A relative XDG_DATA_HOME is passed
    // over in favour of HOME/.local/share, and an absolute one is used with applications under it.
    EXPECT_FALSE(user_applications_dir(env));
    env.set("HOME", "/home/u");
    EXPECT_EQ(user_applications_dir(env),
              std::filesystem::path("/home/u/.local/share/applications"));
    env.set("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(user_applications_dir(env),
              std::filesystem::path("/home/u/.local/share/applications"));
    env.set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(user_applications_dir(env), std::filesystem::path("/data/applications"));
}

TEST(UrlSchemeRegistration, WritesTheEntryAndMakesItTheDefaultHandler) {
    testing::TempDir dir;
    FakeEnvironment env;
    env.set("XDG_DATA_HOME", dir.path().string());
    std::vector<std::vector<std::string>> runs;
    register_url_scheme(env, "/opt/torlu/torlu", [&](const auto& argv) { runs.push_back(argv); });

    std::ifstream file(dir / "applications" / "orvane-torlu.desktop");
    std::stringstream text;
    text << file.rdbuf();
    // The file must hold exactly the entry built for the same executable, and its name is the one
    // handed to xdg-mime.
    EXPECT_EQ(text.str(), *url_handler_desktop_entry("/opt/torlu/torlu"));
    const std::vector<std::vector<std::string>> expected = {
        {"xdg-mime", "default", "orvane-torlu.desktop", "x-scheme-handler/orvane-torlu"}};
    EXPECT_EQ(runs, expected);
}

TEST(UrlSchemeRegistration, NothingRunsWhenTheEntryCannotBeWritten) {
    testing::TempDir dir;
    FakeEnvironment env;
    // A file where the applications folder should be.
    std::ofstream(dir / "applications") << "x";
    env.set("XDG_DATA_HOME", dir.path().string());
    int runs = 0;
    register_url_scheme(env, "/opt/torlu/torlu", [&](const auto&) { ++runs; });
    // Neither call may reach the runner: the first because the entry cannot be written, the second
    // because the path is refused.
    register_url_scheme(env, "/bad\npath", [&](const auto&) { ++runs; });
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace torlu::platform
