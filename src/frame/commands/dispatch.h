#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "context/context.h"
#include "frame/commands/invocation.h"

namespace torlu {

// A page's refresh sends ten reads at once, and a read may sit out the database's busy timeout
// while another process holds it locked; enough threads that one slow read holds up no other.
inline constexpr std::size_t kCommandThreads = 6;

// The one handler of page commands that are not the shell's own. The window commands run and
// answer within `dispatch`, on the calling thread (the UI thread). Every other command reads or
// writes the database or the policy file, starts the opener or reaches the network: it runs on
// a worker and answers from there, so the UI thread keeps routing calls and painting while it
// waits (on a database another process holds locked, say). Sign-ins, which wait on the browser
// and the network for long, have workers of their own; so have the restores, which wait on the
// system opener, so the reads that serve the pages answer meanwhile.
//
// The commands that change something (the policy file, the settings row, a thread's status, the
// history) take their turns on one thread of their own, in the order they arrived: one at a time,
// so a later change never overtakes an earlier one, and beside the reads, which never queue
// behind a change that waits. While the dispatcher lives, the context's `changes` are its lane.
//
// A command's effects reach the shell in the order it makes them, and its answer after all of
// them; commands on different workers run side by side.
class CommandDispatcher {
  public:
    explicit CommandDispatcher(Context& context);
    // Lets running commands finish and answers those not yet started with their interruption
    // text; no change starts once it has begun.
    ~CommandDispatcher();
    CommandDispatcher(const CommandDispatcher&) = delete;
    CommandDispatcher& operator=(const CommandDispatcher&) = delete;

    // true when the name is a command (the invocation is then answered exactly once); false for
    // any other name, which is left unanswered for the shell's own not-found answer.
    bool dispatch(Invocation invocation);

    // Runs `work` on a command worker, off the UI thread (the unattended database check, the
    // start's sync step, a link's sign-in). Dropped when the dispatcher goes before it started.
    void run_on_worker(std::function<void()> work);

  private:
    struct Workers;
    Context& context_;
    std::unique_ptr<Workers> workers_;
};

}  // namespace torlu
