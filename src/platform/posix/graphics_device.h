#pragma once

#include <filesystem>

namespace torlu::platform {

// Whether the machine has a graphics device the display could draw with: a kernel DRM node
// (`dri/card*`, `dri/renderD*`) or the node of NVIDIA's own driver (`nvidiactl`). Without one,
// OpenGL on Linux can only be Mesa's software rasterizer. `devices` is the device folder, another
// one only in tests.
bool graphics_device_present(const std::filesystem::path& devices = "/dev");

}  // namespace torlu::platform
