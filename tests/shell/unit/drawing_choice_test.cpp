/*
 * Checks draw_in_software, which decides from the environment, and if needed from a graphics
 * probe, whether the shell draws in software. The probe is passed as a callable and returns a
 * GraphicsSupport: whether a device is present, and an optional flag for whether an X server has
 * GPU access, where nullopt means no X server.
 */
#include "shell/config/drawing_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_environment.h"

namespace torlu::shell {
namespace {

// Software is chosen with no device, or with an X server lacking GPU access even when a device
// exists. A device with either a GPU-capable X server or no X server keeps hardware drawing.
TEST(DrawingChoice, SoftwareWhereOpenGlCouldOnlyBeDrawnInSoftware) {
    struct Case {
        std::string name;
        GraphicsSupport support;
        bool software;
    };
    const std::vector<Case> cases = {
        {"no device, no X server", {false, std::nullopt}, true},
        {"no device, an X server without GPU access", {false, false}, true},
        {"a device, an X server without GPU access (Xvfb)", {true, false}, true},
        {"a device, an X server with GPU access", {true, true}, false},
        {"a device, no X server (Wayland)", {true, std::nullopt}, false},
    };
    platform::FakeEnvironment env;
    for (const Case& c : cases) {
        EXPECT_EQ(draw_in_software(env, [&] { return c.support; }), c.software) << c.name;
    }
}

// Setting any renderer-choice variable, even to an empty value, gives false without calling the
// probe. The probe would have reported no support at all, so a true result or a set probed flag
// would show it had been consulted.
TEST(DrawingChoice, TheUsersOwnChoiceStands) {
    for (std::string_view name : kRendererChoiceVariables) {
        platform::FakeEnvironment chosen;
        // Set at all is a choice, even empty: Qt reads these as it likes.
        chosen.set(std::string(name), "");
        bool probed = false;
        EXPECT_FALSE(draw_in_software(chosen, [&] {
            probed = true;
            return GraphicsSupport{false, false};
        })) << name;
        EXPECT_FALSE(probed) << name;
    }
}

}  // namespace
}  // namespace torlu::shell
