#include "shell/config/drawing_choice.h"

namespace torlu::shell {

bool draw_in_software(const platform::Environment& env, bool graphics_device_present) {
    if (graphics_device_present) {
        return false;
    }
    for (std::string_view name : kRendererChoiceVariables) {
        if (env.get(name).has_value()) {
            return false;
        }
    }
    return true;
}

}  // namespace torlu::shell
