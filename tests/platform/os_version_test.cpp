/*
 * Tests os_release_name, which turns os-release text into a display name. PRETTY_NAME wins, NAME
 * plus VERSION_ID is the fallback, quotes and backslash escapes are undone, and comments and
 * surrounding spaces are ignored. Text with no name gives nullopt.
 */
#include "platform/os_version.h"

#include <gtest/gtest.h>

namespace torlu::platform {
namespace {

TEST(OsVersion, NameFromAnOsReleaseText) {
    const struct {
        const char* text;
        std::optional<std::string> name;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION_ID=40\n", "Fedora 40"},
        {"NAME='Arch Linux'\n", "Arch Linux"},
        {"# comment\n  PRETTY_NAME=\"A \\\"quoted\\\" \\\\ name\"  \r\n", "A \"quoted\" \\ name"},
        {"PRETTY_NAME=\nNAME=Alpine\n", "Alpine"},
        {"ID=debian\n", std::nullopt},
        {"", std::nullopt},
        {"PRETTY_NAME=\"cut", "\"cut"},
    };
    // An empty PRETTY_NAME falls through to NAME, and an unclosed quote is kept as part of the
    // text.
    for (const auto& c : cases) {
        EXPECT_EQ(os_release_name(c.text), c.name) << c.text;
    }
    // An invalid UTF-8 byte becomes the replacement character U+FFFD, so the result is always
    // valid text.
    EXPECT_EQ(os_release_name("PRETTY_NAME=bad\xff"), "bad\xEF\xBF\xBD") << "always text";
}

TEST(OsVersion, ThisSystemHasAName) {
    EXPECT_FALSE(os_version_name().empty());
}

}  // namespace
}  // namespace torlu::platform
