#pragma once

#include <memory>

#include "frame/commands/invocation.h"
#include "context/context.h"

namespace torlu {

// The one handler of page commands that are not the shell's own. Synchronous commands run and
// answer within `dispatch`; the sign-in commands answer later from a worker pool it owns.
class CommandDispatcher {
  public:
    explicit CommandDispatcher(Context& context);
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    // true when the name is a command (the invocation is then answered exactly once); false for
    // any other name, which is left unanswered for the shell's own not-found answer.
    bool dispatch(Invocation invocation);

  private:
    struct Workers;
    Context& context_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace torlu
