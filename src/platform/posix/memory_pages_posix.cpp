#include <sys/mman.h>

#include "platform/memory_pages.h"

namespace torlu::platform {

// Never touched, the pages cost no physical memory; they count against the address space and the
// commit charge, which is what an allocation that fails has run out of.
void* take_memory_pages(std::size_t bytes) noexcept {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void give_back_memory_pages(void* pages, std::size_t bytes) noexcept {
    (void)::munmap(pages, bytes);
}

}  // namespace torlu::platform
