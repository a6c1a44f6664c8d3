#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace torlu::platform {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to finish. The
// error is the system's text when the thread cannot be started; an exception thrown by `work`
// is thrown again here.
std::expected<void, std::string> run_on_thread_with_stack(std::size_t stack_bytes,
                                                          const std::function<void()>& work);

}  // namespace torlu::platform
