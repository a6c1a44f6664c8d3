#pragma once

#include <cstddef>

namespace torlu::platform {

// Memory taken from the system directly, past the allocator: given back, it is the system's
// again at once, for whichever thread asks next, whatever allocator arena that thread uses.
// Null when the system has none to give.
void* take_memory_pages(std::size_t bytes) noexcept;
void give_back_memory_pages(void* pages, std::size_t bytes) noexcept;

}  // namespace torlu::platform
