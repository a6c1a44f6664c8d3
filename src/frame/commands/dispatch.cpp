#include "frame/commands/dispatch.h"

#include <new>

#include "frame/commands/change_lane.h"
#include "frame/commands/command_table.h"
#include "frame/commands/guarded_answer.h"
#include "frame/commands/worker_pool.h"
#include "platform/memory_reserve.h"
#include "store/database.h"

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

// Hands the answer on; where that runs short (written out as text, or queued for another
// thread), the shorter failure text goes in its place.
void respond_once(const commands::CommandEntry& entry, Invocation& invocation,
                  CommandAnswer answer) noexcept {
    try {
        invocation.respond(std::move(answer));
        return;
    } catch (const std::bad_alloc&) {
        // Not handed on: the answer was dropped on the way.
    }
    try {
        invocation.respond(commands::failure_answer([&] { return failure_text(entry, invocation); },
                                                    /*memory_ran_out=*/true));
    } catch (const std::bad_alloc&) {
        // Nothing is left to answer with; the caller's own end of the call (a page closing, the
        // runner's exit) is all that remains.
    }
}

// Runs the command and answers its caller exactly once. What the command built is freed by the
// time it has its answer, so the memory reserve, given back where memory ran out, is taken again
// before the answer travels on, and again once it has gone: a shortage on the way out counts
// this worker short too, and a worker left counted short would keep the reserve given back for
// good.
void run_and_answer(const commands::CommandEntry& entry, Context& context,
                    Invocation& invocation) noexcept {
    CommandAnswer answer = commands::answer_or([&] { return failure_text(entry, invocation); },
                                               [&] { return run_arm(entry, context, invocation); });
    platform::retake_memory_reserve();
    respond_once(entry, invocation, std::move(answer));
    platform::retake_memory_reserve();
}

}  // namespace

struct CommandDispatcher::Workers {
    explicit Workers(AppState& state) : changes(state) {}

    // First, so it goes last: a sign-in or a link that asks for a turn while the pools wind down
    // hears that it has none (the lane closes first, see the dispatcher's end), rather than asking
    // a lane already gone.
    commands::ChangeLane changes;
    commands::WorkerPool sign_ins{kSignInThreads};
    commands::WorkerPool openers{kOpenerThreads};
    commands::WorkerPool commands{kCommandThreads};

    std::expected<void, std::string> submit(const commands::CommandEntry& entry,
                                            commands::WorkerPool::Task task,
                                            std::chrono::milliseconds asked_ago) {
        if (entry.runs_on == commands::RunsOn::change_lane) {
            return changes.submit(std::move(task), asked_ago);
        }
        if (entry.runs_in_background()) {
            return sign_ins.submit(std::move(task));
        }
        if (entry.runs_on == commands::RunsOn::opener_worker) {
            return openers.submit(std::move(task));
        }
        return commands.submit(std::move(task));
    }
};

CommandDispatcher::CommandDispatcher(Context& context)
    : context_(context), workers_(std::make_unique<Workers>(context.state)) {
    context_.changes = &workers_->changes;
    context_.database.follow_change_waits(&context_.state.change_waits);
}

CommandDispatcher::~CommandDispatcher() {
    // The lane closes first: the changes not yet started are answered now, so a worker of the
    // pools below that waits for its turn there is let go at once instead of after every change
    // queued ahead of it has run.
    workers_->changes.close();
    workers_.reset();
    context_.changes = nullptr;
    context_.database.follow_change_waits(nullptr);
}

bool CommandDispatcher::dispatch(Invocation invocation) {
    const commands::CommandEntry* entry = commands::find_command(invocation.name);
    if (entry == nullptr) {
        return false;
    }
    if (runs_on_ui_thread(*entry)) {
        run_and_answer(*entry, context_, invocation);
        return true;
    }
    auto shared = std::make_shared<Invocation>(std::move(invocation));
    Context& context = context_;
    auto submitted = workers_->submit(
        *entry,
        commands::WorkerPool::Task{
            .run = [entry, shared, &context] { run_and_answer(*entry, context, *shared); },
            .abandon =
                [entry, shared] {
                    shared->respond(std::unexpected(failure_text(*entry, *shared)));
                },
        },
        shared->asked_ago);
    if (!submitted) {
        // A thread that could not start for want of memory gave the reserve up.
        platform::retake_memory_reserve();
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
                // As at a command's end: a shortage this thread met in the work ends here.
                platform::retake_memory_reserve();
            },
        .abandon = [] {},
    });
}

}  // namespace torlu
