/*
 * Checks how one entry is read from the text of an XDG user-dirs file. The value must be
 * double-quoted and either absolute or $HOME followed by a slash and a name; anything else yields
 * no folder.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>

namespace torlu::platform {
namespace {

namespace fs = std::filesystem;

TEST(UserDirsEntry, ReadsTheDesktopsOwnNames) {
    const fs::path home = "/home/ana";
    struct Case {
        const char* text;
        std::optional<fs::path> desktop;
    };
    // A later line for the same key wins, and indented lines still count. Commented lines, other
    // keys and keys that only begin with the wanted name are skipped. Inside quotes a backslash
    // escapes the next character, and $HOMEWORK is not $HOME.
    const Case cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home / "Schreibtisch"},
        {"# written by xdg-user-dirs-update\n  XDG_DESKTOP_DIR=\"$HOME/Mon bureau\"",
         home / "Mon bureau"},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"\n", fs::path("/srv/desk")},
        {"XDG_DESKTOP_DIR=\"$HOME/a\\\"b\\\\c\"\n", home / "a\"b\\c"},
        {"XDG_DESKTOP_DIR=\"$HOME/old\"\nXDG_DESKTOP_DIR=\"$HOME/new\"\n", home / "new"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", std::nullopt},
        {"#XDG_DESKTOP_DIR=\"$HOME/commented\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR_OLD=\"$HOME/x\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", std::nullopt},   // switched off
        {"XDG_DESKTOP_DIR=\"$HOME/\"\n", std::nullopt},  // switched off
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOMEWORK/desk\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/unterminated\n", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/unquoted\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_dirs_entry(c.text, "XDG_DESKTOP_DIR", home), c.desktop) << c.text;
    }
}

}  // namespace
}  // namespace torlu::platform
