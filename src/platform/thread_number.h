#pragma once

#include <cstdint>

namespace torlu::platform {

// The system's number of the calling thread: no other running thread has it, though a thread
// started after one ended may get that one's number again. Never 0. Asks for no memory, so a
// new-handler may ask for it even where the first call on a thread comes once memory ran out.
std::uintptr_t current_thread_number() noexcept;

}  // namespace torlu::platform
