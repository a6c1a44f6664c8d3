/*
 * Tests graphics_device_present against a device folder built as empty files and folders in a
 * TempDir. Only a card or render node under dri, or nvidiactl at the top, counts as a device. An
 * empty dri folder, its by-path subfolder alone, unrelated devices and a missing folder do not.
 */
#include "platform/posix/graphics_device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace torlu::platform {
namespace {

using testing::TempDir;

struct DeviceCase {
    std::string name;
    std::vector<std::string> entries;  // made as empty files; a trailing slash makes a folder
    bool present;
};

TEST(GraphicsDevice, ADrmOrNvidiaNodeCountsAndNothingElseDoes) {
    const std::vector<DeviceCase> cases = {
        {"no device folder entries", {}, false},
        {"an empty dri folder", {"dri/"}, false},
        {"only the by-path links folder", {"dri/", "dri/by-path/"}, false},
        {"a render node", {"dri/", "dri/renderD128"}, true},
        {"a card node", {"dri/", "dri/card0"}, true},
        {"the NVIDIA control node", {"nvidiactl"}, true},
        {"other devices only", {"null", "tty0", "fb0"}, false},
    };
    for (const DeviceCase& device : cases) {
        TempDir dir;
        // Entries are made in order, and writing a file makes no folders, so "dri/" must come
        // before the nodes inside it.
        for (const std::string& entry : device.entries) {
            if (entry.ends_with('/')) {
                std::filesystem::create_directories(dir / entry);
            } else {
                std::ofstream(dir / entry) << "";
            }
        }
        EXPECT_EQ(graphics_device_present(dir.path()), device.present) << device.name;
    }
}

TEST(GraphicsDevice, AMissingDeviceFolderHasNone) {
    TempDir dir;
    // A device folder that does not exist answers false rather than an error.
    EXPECT_FALSE(graphics_device_present(dir / "absent"));
}

}  // namespace
}  // namespace torlu::platform
