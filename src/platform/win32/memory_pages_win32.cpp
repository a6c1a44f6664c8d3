#include <windows.h>

#include "platform/memory_pages.h"

namespace torlu::platform {

// Committed but never touched, the pages cost no physical memory; they count against the commit
// limit, which is what an allocation that fails has run out of.
void* take_memory_pages(std::size_t bytes) noexcept {
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void give_back_memory_pages(void* pages, std::size_t /*bytes*/) noexcept {
    (void)::VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace torlu::platform
