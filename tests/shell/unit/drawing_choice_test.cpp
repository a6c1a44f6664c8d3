#include "shell/config/drawing_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_environment.h"

namespace torlu::shell {
namespace {

TEST(DrawingChoice, SoftwareOnlyWithoutADeviceAndWithoutTheUsersOwnChoice) {
    platform::FakeEnvironment env;
    EXPECT_TRUE(draw_in_software(env, false));
    EXPECT_FALSE(draw_in_software(env, true));
    for (std::string_view name : kRendererChoiceVariables) {
        platform::FakeEnvironment chosen;
        // Set at all is a choice, even empty: Qt reads these as it likes.
        chosen.set(std::string(name), "");
        EXPECT_FALSE(draw_in_software(chosen, false)) << name;
    }
}

}  // namespace
}  // namespace torlu::shell
