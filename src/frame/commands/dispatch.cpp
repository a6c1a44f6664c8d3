#include "frame/commands/dispatch.h"

#include "frame/commands/command_table.h"
#include "frame/commands/guarded_answer.h"
#include "frame/commands/worker_pool.h"

namespace torlu {
namespace {

// Sign-ins run concurrently with each other; a handful of threads covers a user clicking more
// than once while the browser is still open.
constexpr std::size_t kSignInThreads = 4;

CommandAnswer run_arm(const commands::CommandEntry& entry, Context& context,
                      const Invocation& invocation) {
    const commands::Arguments args(invocation.name, invocation.args);
    return entry.arm(commands::Call{context, args, invocation.window_label});
}

}  // namespace

struct CommandDispatcher::Workers {
    commands::WorkerPool pool{kSignInThreads};
};

CommandDispatcher::CommandDispatcher(Context& context)
    : context_(context), workers_(std::make_unique<Workers>()) {}

CommandDispatcher::~CommandDispatcher() = default;

bool CommandDispatcher::dispatch(Invocation invocation) {
    const commands::CommandEntry* entry = commands::find_command(invocation.name);
    if (entry == nullptr) {
        return false;
    }
    if (!entry->runs_in_background()) {
        const std::string failure = "TORLU could not finish " + invocation.name;
        invocation.respond(
            commands::answer_or(failure, [&] { return run_arm(*entry, context_, invocation); }));
        return true;
    }
    auto shared = std::make_shared<Invocation>(std::move(invocation));
    Context& context = context_;
    workers_->pool.submit(commands::WorkerPool::Task{
        .run =
            [entry, shared, &context] {
                // Work that ends without a result (it threw) answers the interruption text.
                shared->respond(commands::answer_or(
                    entry->interrupted_text, [&] { return run_arm(*entry, context, *shared); }));
            },
        .abandon =
            [entry, shared] {
                shared->respond(std::unexpected(std::string(entry->interrupted_text)));
            },
    });
    return true;
}

}  // namespace torlu
