#include "frame/commands/change_lane.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <new>

#include "platform/memory_reserve.h"

namespace torlu::commands {
namespace {

constexpr std::string_view kNotMade = "the change was not made: TORLU is shutting down";

}  // namespace

ChangeLane::ChangeLane(AppState& state, ThreadStarter start_thread)
    : state_(state), pool_(1, std::move(start_thread)) {}

ChangeLane::~ChangeLane() = default;

std::expected<void, std::string> ChangeLane::submit(WorkerPool::Task task) {
    const auto asked_at = std::chrono::steady_clock::now();
    return pool_.submit(WorkerPool::Task{
        .run =
            [this, asked_at, run = std::move(task.run)] {
                lane_thread_ = std::this_thread::get_id();
                state_.change_asked_at = asked_at;
                run();
                state_.change_asked_at = std::chrono::steady_clock::time_point{};
                // A change that ran out of memory gave the reserve up; it has unwound by now.
                platform::retake_memory_reserve();
            },
        .abandon = std::move(task.abandon),
    });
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
        .abandon = [outcome] { outcome->set_value(std::unexpected(std::string(kNotMade))); },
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
