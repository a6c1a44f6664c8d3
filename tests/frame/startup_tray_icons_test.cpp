/*
 * Checks the tray icons. Each state's bytes form a PNG whose header gives 32 by 32 RGBA. The icon
 * chosen from a policy file's state text differs for live, paused and shield, and any other text
 * falls back to the live icon.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frame/startup/tray_icons.h"
#include "policy/file_collector_state.h"

namespace torlu {
namespace {

// Reads a big-endian 32-bit value, the byte order PNG uses for IHDR's width and height. For
// example, bytes 00 00 00 20 give 32.
std::uint32_t read_be32(std::span<const unsigned char> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

TEST(TrayIcons, EachIconIsA32By32RgbaPng) {
    for (const CollectorState state :
         {CollectorState::live, CollectorState::paused, CollectorState::shield}) {
        SCOPED_TRACE(collector_state_text(state));
        const auto png = tray_icon_png_for_state(state);
        // The 8-byte signature plus the IHDR chunk's length, type, 13 data bytes and CRC take 33
        // bytes. The file must be longer than that, so every index read below exists.
        ASSERT_GT(png.size(), 33u);
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(read_be32(png, 16), 32u);
        EXPECT_EQ(read_be32(png, 20), 32u);
        // Offset 25 is IHDR's colour type byte, after the width, height and bit depth.
        EXPECT_EQ(png[25], 6) << "colour type RGBA";
    }
}

// The policy file's text is compared exactly (case and length): any other text gives the live icon.
TEST(TrayIcons, StateIsComparedExactly) {
    const auto icon_for = [](const char* text) {
        return tray_icon_png_for_state(policy::FileCollectorState::from_text(text).state());
    };
    const auto live = icon_for("live");
    const auto paused = icon_for("paused");
    const auto shield = icon_for("shield");
    // Icons are compared by data pointer, so distinct pointers mean distinct embedded icons.
    EXPECT_NE(live.data(), paused.data());
    EXPECT_NE(live.data(), shield.data());
    EXPECT_NE(paused.data(), shield.data());

    for (const char* other : {"", "Paused", "SHIELD", "paused ", " shield", "pause", "off"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(icon_for(other).data(), live.data());
    }
}

}  // namespace
}  // namespace torlu
