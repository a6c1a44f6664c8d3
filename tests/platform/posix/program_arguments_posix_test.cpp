/*
 * Checks that program_arguments drops the program name and returns the remaining arguments as
 * UTF-8 strings, keeping empty ones. On the first argument that is not valid UTF-8, it returns the
 * refusal text naming that argument's place instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_arguments.h"

namespace torlu::platform {
namespace {

// The arguments after the program's name as UTF-8; the first one that is not UTF-8 is refused
// with its place, as the Windows build refuses an unpaired surrogate.
TEST(ProgramArgumentsPosix, TakesUtf8AndRefusesOtherBytes) {
    // The index counts from the program name, so the first argument after it is 1.
    const auto refusal = [](int index) {
        return std::unexpected("argument " + std::to_string(index) +
                               " cannot be read: it holds bytes that are not UTF-8, which is no "
                               "Unicode text");
    };
    using Arguments = std::expected<std::vector<std::string>, std::string>;
    const struct {
        std::vector<std::string> argv;
        // In the last case both the second and third arguments are refused, and only index 2 is
        // expected, so just the first bad argument is reported.
        Arguments arguments;
    } cases[] = {
        {{"torlu-invoke"}, Arguments(std::vector<std::string>{})},
        {{"torlu-invoke", "get_settings", "{\"a\":\"\xE6\x97\xA5\xF0\x9F\x98\x80\"}", ""},
         Arguments(std::vector<std::string>{"get_settings",
                                            "{\"a\":\"\xE6\x97\xA5\xF0\x9F\x98\x80\"}", ""})},
        {{"torlu-invoke", "\xff"}, refusal(1)},
        {{"seed-db", "--db", "/tmp/x\xC3.db"}, refusal(2)},
        {{"torlu-invoke", "a", "\xED\xA0\x80"}, refusal(2)},
        {{"torlu-invoke", "a", "\xF4\x90\x80\x80", "\xff"}, refusal(2)},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const std::string& argument : c.argv) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // A trailing null pointer makes the array look like the argv that main receives.
        argv.push_back(nullptr);
        // On a mismatch, the last argument is printed to identify the case.
        EXPECT_EQ(program_arguments(static_cast<int>(c.argv.size()), argv.data()), c.arguments)
            << c.argv.back();
    }
}

}  // namespace
}  // namespace torlu::platform
