/*
 * Routes each page call either to the shell's own commands or to the application's command table,
 * answering through the call's respond function. Names starting with "plugin:" must pass the
 * permission table first; run_shell_command then dispatches the four it knows, reading arguments
 * from the call's JSON and acting on the target's listeners or window. Other names are refused
 * outright for a remote page and otherwise handed to the command handler. event_message builds the
 * text an event callback receives.
 */
#include "shell/bridge/page_calls.h"

#include "records/json.h"

namespace torlu::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

// Builds the rejection text; for example, command "listen" with key "event" gives: invalid args
// `event` for command `listen`: expected a non-empty event name.
std::unexpected<std::string> invalid_argument(std::string_view command, std::string_view key,
                                              std::string_view expected) {
    return std::unexpected("invalid args `" + std::string(key) + "` for command `" +
                           std::string(command) + "`: expected " + std::string(expected));
}

CommandAnswer listen(const OrderedJson& args, EventListeners& listeners) {
    const auto event = args.find("event");
    // A missing key, a non-string value and an empty string all fail with the same message.
    if (event == args.end() || !event->is_string() || event->get<std::string>().empty()) {
        return invalid_argument("listen", "event", "a non-empty event name");
    }
    const auto handler = args.find("handler");
    // Callback ids are positive 31-bit numbers, the range every bridge end carries unchanged.
    if (handler == args.end() || !handler->is_number_integer() ||
        handler->get<std::int64_t>() <= 0 || handler->get<std::int64_t>() > 0x7fffffff) {
        return invalid_argument("listen", "handler", "a callback id");
    }
    // Every event goes to every window, so the target kind narrows nothing here.
    return OrderedJson(listeners.listen(event->get<std::string>(), handler->get<std::int64_t>()));
}

CommandAnswer unlisten(const OrderedJson& args, EventListeners& listeners) {
    const auto event = args.find("event");
    // Unlike listen, an empty name is accepted here; since listen never stores one, it simply
    // matches nothing.
    if (event == args.end() || !event->is_string()) {
        return invalid_argument("unlisten", "event", "an event name");
    }
    const auto event_id = args.find("eventId");
    // Any integer passes, including one never issued; unlisten then removes nothing and the call
    // still answers null.
    if (event_id == args.end() || !event_id->is_number_integer()) {
        return invalid_argument("unlisten", "eventId", "an event id");
    }
    listeners.unlisten(event->get<std::string>(), event_id->get<std::int64_t>());
    return OrderedJson(nullptr);
}

CommandAnswer toggle_maximize(PageTarget& target) {
    // A window that cannot be resized answers null without touching its state, so the page sees no
    // error.
    if (!target.resizable()) {
        return OrderedJson(nullptr);
    }
    ShellWindow& window = target.window();
    // The current state picks the direction: maximized becomes unmaximized and the reverse. A
    // failure to read the state is passed to the page as the error.
    const auto maximized = window.is_maximized();
    if (!maximized) {
        return std::unexpected(maximized.error());
    }
    const auto changed = *maximized ? window.unmaximize() : window.maximize();
    if (!changed) {
        return std::unexpected(changed.error());
    }
    return OrderedJson(nullptr);
}

CommandAnswer run_shell_command(std::string_view command, const OrderedJson& args,
                                PageTarget& target) {
    if (command == "plugin:event|listen") {
        return listen(args, target.listeners());
    }
    if (command == "plugin:event|unlisten") {
        return unlisten(args, target.listeners());
    }
    if (command == "plugin:window|start_dragging") {
        if (auto started = target.start_dragging(); !started) {
            return std::unexpected(started.error());
        }
        return OrderedJson(nullptr);
    }
    if (command == "plugin:window|internal_toggle_maximize") {
        return toggle_maximize(target);
    }
    // An allowed "plugin:" name with no branch above is still refused here.
    return std::unexpected(std::string(command) + " not allowed");
}

}  // namespace

void route_page_call(PageCall call, const PermissionTable& permissions, PageTarget& target,
                     const CommandHandler& commands) {
    // Shell commands are gated only by the permission table, which already weighs whether the page
    // is local.
    if (call.command.starts_with(kPluginPrefix)) {
        auto allowed = permissions.check(call.command, call.window_label, call.from_local_page);
        if (!allowed) {
            call.respond(std::unexpected(allowed.error()));
            return;
        }
        call.respond(run_shell_command(call.command, call.args.json(), target));
        return;
    }
    if (!call.from_local_page) {
        call.respond(
            std::unexpected("command " + call.command + " not allowed from a remote page"));
        return;
    }
    // The name and respond are copied before their fields are moved into the Invocation, because
    // the not-found answer needs both after the move.
    const std::string name = call.command;
    auto respond = call.respond;
    const bool taken = commands(Invocation{
        .name = std::move(call.command),
        .args = std::move(call.args),
        .window_label = std::move(call.window_label),
        .respond = std::move(call.respond),
        .asked_ago = call.asked_ago,
    });
    // When the handler declines, the copy of respond kept above is the only one left to answer the
    // page.
    if (!taken) {
        respond(std::unexpected("command " + name + " not found"));
    }
}

// For example, event "ready" with id 3 and a null payload gives one compact object holding those
// three keys.
std::string event_message(std::string_view event, std::int64_t event_id, const Json& payload) {
    Json message = Json::object();
    message["event"] = std::string(event);
    message["id"] = event_id;
    message["payload"] = payload;
    return to_compact_text(message);
}

}  // namespace torlu::shell
