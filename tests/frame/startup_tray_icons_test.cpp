#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/startup/tray_icons.h"

namespace torlu {
namespace {

std::uint32_t read_be32(std::span<const unsigned char> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

TEST(TrayIcons, EachIconIsA32By32RgbaPng) {
    for (const char* state : {"live", "paused", "shield"}) {
        SCOPED_TRACE(state);
        const auto png = tray_icon_png_for_state(state);
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(read_be32(png, 16), 32u);
        EXPECT_EQ(read_be32(png, 20), 32u);
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
    }
}

TEST(TrayIcons, StateIsComparedExactly) {
    const auto live = tray_icon_png_for_state("live");
    const auto paused = tray_icon_png_for_state("paused");
    const auto shield = tray_icon_png_for_state("shield");
    EXPECT_NE(live.data(), paused.data());
    EXPECT_NE(live.data(), shield.data());
    EXPECT_NE(paused.data(), shield.data());

    for (const char* other : {"", "Paused", "SHIELD", "paused ", " shield", "pause", "off"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(tray_icon_png_for_state(other).data(), live.data());
    }
}

}  // namespace
}  // namespace torlu
