#include "frame/commands/arms.h"
#include "frame/commands/call_with.h"
#include "frame/windows/window_commands.h"

namespace torlu::commands::arms {
namespace {

// The window whose page made the call. The shell only delivers calls from its own windows, so
// a miss means the window went away while its call was on the way.
std::expected<ShellWindow*, std::string> calling_window(const Call& call) {
    ShellWindow* window = call.context.shell.window(call.window_label);
    if (window == nullptr) {
        return std::unexpected("window not found: " + std::string(call.window_label));
    }
    return window;
}

}  // namespace

CommandAnswer open_main_window(const Call& call) {
    return call_with(
        call.args,
        [&](const std::optional<std::string>& route) {
            torlu::open_main_window(call.context, route);
            return std::expected<void, std::string>();
        },
        arg::OptionalText{"route"});
}

CommandAnswer open_spotlight_window(const Call& call) {
    torlu::open_spotlight_window(call.context);
    return OrderedJson(nullptr);
}

CommandAnswer window_close(const Call& call) {
    auto window = calling_window(call);
    if (!window) {
        return std::unexpected(window.error());
    }
    return to_answer(torlu::window_close(call.context, **window));
}

CommandAnswer window_minimize(const Call& call) {
    auto window = calling_window(call);
    if (!window) {
        return std::unexpected(window.error());
    }
    return to_answer(torlu::window_minimize(**window));
}

CommandAnswer window_toggle_maximize(const Call& call) {
    auto window = calling_window(call);
    if (!window) {
        return std::unexpected(window.error());
    }
    return to_answer(torlu::window_toggle_maximize(**window));
}

}  // namespace torlu::commands::arms
