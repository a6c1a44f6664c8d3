// The runner's arguments are UTF-8 or refused: a command name, a window label or an argument
// text holding other bytes is a usage error, as the Windows build refuses an unpaired surrogate,
// never a name shown with U+FFFD or a label run as some other text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

// Runs the runner as a child process with its own data folder and database, captures what it
// prints and logs through files in a temporary folder, and compares them with exact texts.
// RefusedRun carries one run's exit code and both streams; every call to invoke writes the same
// stdout and stderr files, so each run overwrites the last.
struct RefusedRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class IllFormedArguments : public ::testing::Test {
  protected:
    // The runner's path goes first, so the index in a refusal counts from the first argument after
    // it: index 1 is the command name.
    RefusedRun invoke(std::vector<std::string> args) {
        args.insert(args.begin(), TORLU_INVOKE_PATH);
        const std::vector<std::string> environment = {
            "LOCALAPPDATA=" + (dir / "appdata").string(),
            "ORVANE_TORLU_DB=" + (dir / "db" / "torlu.db").string()};
        RefusedRun outcome;
        outcome.exit_code =
            testing::run_child_process(args, environment, dir / "stdout", dir / "stderr");
        // A missing file reads as "<no stdout>", so it fails the empty-output check instead of
        // passing it.
        outcome.out = platform::read_file(dir / "stdout").value_or("<no stdout>");
        outcome.err = platform::read_file(dir / "stderr").value_or("<no stderr>");
        return outcome;
    }

    testing::TempDir dir;
};

TEST_F(IllFormedArguments, AreUsageErrorsNamingTheArgument) {
    const auto refusal = [](int index) {
        return "torlu-invoke: argument " + std::to_string(index) +
               " cannot be read: it holds bytes that are not UTF-8, which is no Unicode text\n";
    };
    const struct {
        const char* name;
        std::vector<std::string> args;
        // Counted like argv: in "get_settings", "{}", "--window", label, "--window" is 3 and the
        // label 4.
        int refused_index;
    } cases[] = {
        {"a name with a stray byte", {"get_se\xfftings", "{}"}, 1},
        {"a window label with a stray byte", {"get_settings", "{}", "--window", "ma\xffin"}, 4},
        {"a window label with a surrogate's bytes",
         {"get_settings", "{}", "--window", "\xED\xA0\x80"},
         4},
        {"an overlong slash in the name", {"get\xC0\xAFsettings"}, 1},
        {"an argument text cut inside a letter", {"get_settings", "{\"a\":\"\xC3\"}"}, 2},
    };
    for (const auto& c : cases) {
        const RefusedRun outcome = invoke(c.args);
        EXPECT_EQ(outcome.exit_code, 2) << c.name;
        EXPECT_EQ(outcome.out, "") << c.name;
        EXPECT_EQ(outcome.err, refusal(c.refused_index)) << c.name;
    }
}

TEST_F(IllFormedArguments, WellFormedLettersBeyondAsciiStillRun) {
    const RefusedRun label = invoke({"get_morning_report_pref", "{}", "--window", "m\xC3\xA4in"});
    EXPECT_EQ(label.exit_code, 0) << label.err;

    // A well-formed accented name passes the UTF-8 check and reaches command lookup, which answers
    // exit 1 with a not-found text instead of the usage exit 2.
    const RefusedRun name = invoke({"g\xC3\xA9t_settings", "{}"});
    EXPECT_EQ(name.exit_code, 1) << name.err;
    EXPECT_EQ(name.out, "\"command g\xC3\xA9t_settings not found\"\n");
}

}  // namespace
}  // namespace torlu
