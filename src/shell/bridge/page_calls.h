#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "context/shell.h"
#include "frame/commands/invocation.h"
#include "records/json.h"
#include "records/parsed_json.h"
#include "shell/bridge/event_listeners.h"
#include "shell/config/permissions.h"

namespace torlu::shell {

// One call a page made through the bridge.
struct PageCall {
    std::string command;
    ParsedJson args;
    std::string window_label;      // the calling window, as the shell knows it
    bool from_local_page = false;  // the page is one the shell served itself
    std::function<void(CommandAnswer)> respond;
    // How long before the call the page asked for it (see `Invocation::asked_ago`).
    std::chrono::milliseconds asked_ago{0};
};

// What the shell's own commands act on: the calling page and its window.
class PageTarget {
  public:
    virtual ~PageTarget() = default;
    virtual EventListeners& listeners() = 0;
    // Lets the system move the window with the pointer, as a press on a title bar would.
    virtual ShellResult start_dragging() = 0;
    virtual bool resizable() const = 0;
    virtual ShellWindow& window() = 0;
};

// The application's command table: true when it took the invocation (and answers it).
using CommandHandler = std::function<bool(Invocation)>;

// Routes a page call: "plugin:" names are the shell's own commands and pass the permission
// table first; every other name goes to the command table, and a name it does not know is
// answered "command NAME not found".
void route_page_call(PageCall call, const PermissionTable& permissions, PageTarget& target,
                     const CommandHandler& commands);

// The text a page's event callback receives: {"event", "id", "payload"}.
std::string event_message(std::string_view event, std::int64_t event_id, const Json& payload);

}  // namespace torlu::shell
