/*
 * Any user choice in the environment decides first; the hardware probe runs only without one.
 */
#include "shell/config/drawing_choice.h"

namespace torlu::shell {

bool draw_in_software(const platform::Environment& env,
                      const std::function<GraphicsSupport()>& probe) {
    for (std::string_view name : kRendererChoiceVariables) {
        if (env.get(name).has_value()) {
            return false;
        }
    }
    const GraphicsSupport support = probe();
    // An unknown X answer does not force software; only an explicit false does.
    return !support.device_present || support.x_server_offers_gpu == false;
}

}  // namespace torlu::shell
