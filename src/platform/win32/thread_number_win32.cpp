/*
 * Gives the calling thread's system thread id, widened to an unsigned pointer-sized integer.
 */
#include <windows.h>

#include "platform/thread_number.h"

namespace torlu::platform {

std::uintptr_t current_thread_number() noexcept {
    return static_cast<std::uintptr_t>(::GetCurrentThreadId());
}

}  // namespace torlu::platform
