#include "frame/commands/dispatch.h"

namespace torlu {

// Placeholder until the command table lands: no name is a command yet.
struct CommandDispatcher::Workers {};

CommandDispatcher::CommandDispatcher(Context& context)
    : context_(context), workers_(std::make_unique<Workers>()) {}

CommandDispatcher::~CommandDispatcher() = default;

bool CommandDispatcher::dispatch(Invocation) {
    return false;
}

}  // namespace torlu
