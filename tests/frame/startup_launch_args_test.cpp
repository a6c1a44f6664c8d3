#include <gtest/gtest.h>

#include "frame/startup/launch_args.h"

namespace torlu {
namespace {

TEST(StartupLaunchArgs, KeepsOrderAndReplacesInvalidBytes) {
    const char* argv[] = {"/usr/bin/torlu", "caf\xC3\xA9",  "bad\xFFtext",
                          "\xC3",           "\xED\xA0\x80", ""};
    const auto arguments = launch_arguments(6, argv);
    const std::vector<std::string> expected = {
        "/usr/bin/torlu",
        "caf\xC3\xA9",
        "bad\xEF\xBF\xBDtext",
        "\xEF\xBF\xBD",
        // a surrogate is not text: every byte of it is replaced
        "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
        "",
    };
    EXPECT_EQ(arguments, expected);
}

}  // namespace
}  // namespace torlu
