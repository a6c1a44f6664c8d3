#include "frame/commands/change_lane.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <new>

#include "context/change_waits.h"
#include "platform/memory_reserve.h"

namespace torlu::commands {
ChangeLane::ChangeLane(AppState& state, ThreadStarter start_thread)
    : state_(state), pool_(1, std::move(start_thread)) {}

ChangeLane::~ChangeLane() = default;

std::expected<void, std::string> ChangeLane::submit(WorkerPool::Task task,
                                                    std::chrono::milliseconds asked_ago) {
    const auto asked_at =
        ChangeWaits::Clock::now() - std::max(asked_ago, std::chrono::milliseconds(0));
    auto asked = std::make_shared<WorkerPool::Task>(std::move(task));
    return pool_.submit(WorkerPool::Task{
        .run =
            [this, asked_at, asked] {
                // Quit began while this change waited for its turn: it is dropped whole rather
                // than started now and cut short.
                if (state_.shutting_down) {
                    asked->abandon();
                    return;
                }
                lane_thread_ = std::this_thread::get_id();
                state_.change_waits.begin_turn(asked_at);
                asked->run();
                state_.change_waits.end_turn();
                // A change that ran out of memory gave the reserve up; it has unwound by now.
                platform::retake_memory_reserve();
            },
        .abandon = [asked] { asked->abandon(); },
    });
}

void ChangeLane::close() {
    pool_.close();
}

void ChangeLane::queue_in_turn(std::function<void()> change,
                               std::function<void(std::string reason)> not_made) {
    auto submitted = submit(WorkerPool::Task{
        .run =
            [change = std::move(change)] {
                try {
                    change();
                } catch (...) {
                    // Nobody waits for this change: what it threw has no one to go to.
                }
            },
        .abandon = [not_made] { not_made(std::string(kNotMadeAtQuit)); },
    });
    if (!submitted) {
        not_made(std::move(submitted.error()));
    }
}

std::expected<void, std::string> ChangeLane::run_in_turn(const std::function<void()>& change) {
    if (std::this_thread::get_id() == lane_thread_.load()) {
        change();
        return {};
    }
    // What the change throws (a shortage of memory, above all) goes on in the asking thread, as
    // if the change had run there.
    auto outcome = std::make_shared<std::promise<std::expected<void, std::string>>>();
    auto done = outcome->get_future();
    auto submitted = submit(WorkerPool::Task{
        .run =
            [&change, outcome] {
                try {
                    change();
                    outcome->set_value({});
                } catch (...) {
                    outcome->set_exception(std::current_exception());
                }
            },
        .abandon = [outcome] { outcome->set_value(std::unexpected(std::string(kNotMadeAtQuit))); },
    });
    if (!submitted) {
        return std::unexpected(std::move(submitted.error()));
    }
    try {
        return done.get();
    } catch (const std::bad_alloc&) {
        // The lane's own shortage ended with its turn, and the reserve may be held again. The
        // unwinding goes on in this thread: counted short from here until its own work ends, it
        // has the reserve's room, which no other thread's end takes back meanwhile.
        platform::fail_for_want_of_memory();
    }
}

}  // namespace torlu::commands
