#include "frame/commands/dispatch.h"

#include "frame/commands/command_table.h"
#include "frame/commands/guarded_answer.h"
#include "frame/commands/worker_pool.h"

namespace torlu {
namespace {

// Sign-ins run concurrently with each other; a handful of threads covers a user clicking more
// than once while the browser is still open.
constexpr std::size_t kSignInThreads = 4;

// As many restores at once as the pages' own workers served before restores had workers of
// their own: each may wait seconds on an opener that keeps running.
constexpr std::size_t kOpenerThreads = kCommandThreads;

bool runs_on_ui_thread(const commands::CommandEntry& entry) {
    return entry.runs_on == commands::RunsOn::ui_thread;
}

CommandAnswer run_arm(const commands::CommandEntry& entry, Context& context,
                      const Invocation& invocation) {
    const commands::Arguments args(invocation.name, invocation.args.json());
    return entry.arm(commands::Call{context, args, invocation.window_label});
}

// What the page hears when the work ends without a result (it threw, or never started).
std::string failure_text(const commands::CommandEntry& entry, const Invocation& invocation) {
    if (!entry.interrupted_text.empty()) {
        return std::string(entry.interrupted_text);
    }
    return "TORLU could not finish " + invocation.name;
}

}  // namespace

struct CommandDispatcher::Workers {
    commands::WorkerPool sign_ins{kSignInThreads};
    commands::WorkerPool openers{kOpenerThreads};
    commands::WorkerPool commands{kCommandThreads};

    commands::WorkerPool& pool_for(const commands::CommandEntry& entry) {
        if (entry.runs_in_background()) {
            return sign_ins;
        }
        return entry.runs_on == commands::RunsOn::opener_worker ? openers : commands;
    }
};

CommandDispatcher::CommandDispatcher(Context& context)
    : context_(context), workers_(std::make_unique<Workers>()) {}

CommandDispatcher::~CommandDispatcher() = default;

bool CommandDispatcher::dispatch(Invocation invocation) {
    const commands::CommandEntry* entry = commands::find_command(invocation.name);
    if (entry == nullptr) {
        return false;
    }
    if (runs_on_ui_thread(*entry)) {
        invocation.respond(commands::answer_or(failure_text(*entry, invocation), [&] {
            return run_arm(*entry, context_, invocation);
        }));
        return true;
    }
    auto shared = std::make_shared<Invocation>(std::move(invocation));
    Context& context = context_;
    commands::WorkerPool& pool = workers_->pool_for(*entry);
    auto submitted = pool.submit(commands::WorkerPool::Task{
        .run =
            [entry, shared, &context] {
                shared->respond(commands::answer_or(failure_text(*entry, *shared), [&] {
                    return run_arm(*entry, context, *shared);
                }));
            },
        .abandon = [entry,
                    shared] { shared->respond(std::unexpected(failure_text(*entry, *shared))); },
    });
    if (!submitted) {
        shared->respond(
            std::unexpected("TORLU could not start " + shared->name + ": " + submitted.error()));
    }
    return true;
}

void CommandDispatcher::run_on_worker(std::function<void()> work) {
    // Work with no caller to answer has nowhere to report that it could not start either.
    (void)workers_->commands.submit(commands::WorkerPool::Task{
        .run =
            [work = std::move(work)] {
                try {
                    work();
                } catch (...) {
                    // Work with no caller to answer has nowhere to report a failure.
                }
            },
        .abandon = [] {},
    });
}

}  // namespace torlu
