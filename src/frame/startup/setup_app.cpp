#include "frame/startup/setup_app.h"

#include "frame/startup/startup_deep_link.h"
#include "privacy/collector_state.h"

namespace torlu {

std::expected<void, std::string> setup_app(AppState& state, const SetupInputs& inputs,
                                           TrayBuilder& trays,
                                           const DeepLinkLauncher& launch_deep_link) {
    // The task scans every argument itself, so one launch covers any number of deep links.
    if (has_deep_link_argument(inputs.arguments)) {
        launch_deep_link(inputs.arguments, "startup");
    }

    if (auto problem = state.database_problem.lock()) {
        **problem = inputs.database_error;
    }
    const std::string tooltip = inputs.database_error.empty()
                                    ? std::string(kTrayTooltip)
                                    : privacy::database_unavailable_tooltip(inputs.database_error);
    auto status_item = trays.build_tray(TraySpec{
        .id = kTrayId,
        .tooltip = tooltip,
        .icon_png = inputs.tray_icon_png,
        .items = tray_menu_items(inputs.collector_state),
    });
    if (!status_item) {
        return std::unexpected(status_item.error());
    }

    // A poisoned slot only costs the later status refresh its text change; the tray stays.
    if (auto slot = state.tray_status_item.lock()) {
        **slot = std::move(*status_item);
    }
    return {};
}

}  // namespace torlu
