#include "platform/memory_reserve.h"

#include <atomic>
#include <cstddef>
#include <new>

#include "platform/memory_pages.h"

namespace torlu::platform {
namespace {

// What the unwinding needs once memory has run out is chiefly nlohmann's teardown of the values
// being built: it moves a container's elements into a vector of 16 bytes an element, which grows
// by doubling (old and new buffer held at once). The largest container an answer holds is a list
// of some ten thousand values (the exclusions of a policy file at its 1 MiB bound), whose teardown
// asks for under half a MiB; the rest is the error text and its way to the caller. Eight times
// that leaves room for a value freed on a second thread meanwhile, and is still little beside the
// address space a process starts with.
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;

// The application keeps its state in AppState; the new-handler, though, is process-wide by the
// language's own rules, and so is the block it gives back. This file, set up by the program's
// entry point, is the one place that holds it.
std::atomic<void*> reserve{nullptr};

}  // namespace

void keep_memory_reserve() {
    // Throws rather than letting the allocation try again with the block's room: a command that
    // went on would run to its next shortage with nothing held back.
    std::set_new_handler(&fail_for_want_of_memory);
    retake_memory_reserve();
}

void fail_for_want_of_memory() {
    if (void* block = reserve.exchange(nullptr)) {
        give_back_memory_pages(block, kReserveBytes);
    }
    throw std::bad_alloc();
}

void retake_memory_reserve() noexcept {
    if (reserve.load() != nullptr) {
        return;
    }
    void* block = take_memory_pages(kReserveBytes);
    if (block == nullptr) {
        return;
    }
    void* none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) {
        give_back_memory_pages(block, kReserveBytes);
    }
}

bool memory_reserve_held() noexcept {
    return reserve.load() != nullptr;
}

}  // namespace torlu::platform
