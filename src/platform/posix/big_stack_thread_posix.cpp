/*
 * Runs work on a new POSIX thread with the requested stack size and waits for that thread to end,
 * so the caller blocks as if it had called work itself. An exception thrown by work is caught on
 * that thread and kept in ThreadTask. The caller's thread then rethrows it.
 */
#include <pthread.h>

#include <exception>

#include "platform/big_stack_thread.h"
#include "platform/os_error.h"

namespace torlu::platform {
namespace {

struct ThreadTask {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* run_task(void* raw) {
    auto* task = static_cast<ThreadTask*>(raw);
    try {
        (*task->work)();
    } catch (...) {
        task->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes,
                                                          const std::function<void()>& work) {
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) {
        return std::unexpected(os_error_text(error));
    }
    ThreadTask task{&work, nullptr};
    pthread_t thread;
    // The attributes are destroyed whichever step failed. A stack size the system rejects, such as
    // one below its minimum, fails here with that error and no thread is started.
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    if (error == 0) {
        error = pthread_create(&thread, &attributes, run_task, &task);
    }
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return std::unexpected(os_error_text(error));
    }
    pthread_join(thread, nullptr);
    if (task.failure) {
        std::rethrow_exception(task.failure);
    }
    return {};
}

}  // namespace torlu::platform
