/*
 * Runs work on a new thread with a chosen stack size and blocks until it ends. Any exception from
 * the work is carried back and rethrown on the calling thread.
 */
#include <windows.h>
#include <process.h>

#include <exception>

#include "platform/big_stack_thread.h"
#include "platform/os_error.h"
#include "platform/win32/unique_handle.h"

namespace torlu::platform {
namespace {

// Lives on the caller's stack; it is only safe to use because the caller waits for the thread to
// end before returning.
struct ThreadTask {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

unsigned __stdcall run_task(void* raw) {
    auto* task = static_cast<ThreadTask*>(raw);
    try {
        (*task->work)();
    } catch (...) {
        task->failure = std::current_exception();
    }
    return 0;
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes,
                                                          const std::function<void()>& work) {
    ThreadTask task{&work, nullptr};
    // The size reserves the address space; pages are committed as the stack grows.
    const auto raw = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), run_task, &task,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (raw == 0) {
        // _beginthreadex returns 0 on failure and leaves the system error code in _doserrno.
        return std::unexpected(os_error_text(static_cast<int>(_doserrno)));
    }
    const UniqueHandle thread(reinterpret_cast<HANDLE>(raw));
    WaitForSingleObject(thread.get(), INFINITE);
    // The wait above has ended, so the thread has finished writing failure and reading it here
    // does not race.
    if (task.failure) {
        std::rethrow_exception(task.failure);
    }
    return {};
}

}  // namespace torlu::platform
