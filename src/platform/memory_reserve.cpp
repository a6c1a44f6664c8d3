#include "platform/memory_reserve.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#include "platform/memory_pages.h"
#include "platform/thread_number.h"

namespace torlu::platform {
namespace {

// What the unwinding needs once memory has run out: the error text and its way to the caller, a
// database step rolled back, a policy file put back as it was (a text of up to 1 MiB, written out
// once more). Freeing the values being built asks for none (records/json.h). Four times the
// largest of these leaves room for a second thread short meanwhile, and is still little beside
// the address space a process starts with.
constexpr std::size_t kReserveBytes = std::size_t{4} << 20;

// Far more than the threads the application runs at once (its command, opener and sign-in
// workers and the UI thread number under twenty). Should every slot be taken, a thread that runs
// short then goes unnoted: the others' retakes may take the block back under it.
constexpr std::size_t kShortThreadSlots = 64;

struct ReserveState {
    // One lock around the block and the shortages, so that no retake comes between a shortage
    // being noted and the block being given back. Nothing under it asks for memory.
    std::mutex mutex;
    void* block = nullptr;
    // The numbers of the threads that are short now; 0 marks a free slot. Kept by number rather
    // than in a thread_local flag: where thread-local storage is emulated (as mingw does), a
    // thread's first use of it allocates, and that first use could be in the new-handler.
    std::array<std::uintptr_t, kShortThreadSlots> short_threads{};
};

// The application keeps its state in AppState; the new-handler, though, is process-wide by the
// language's own rules, and so are the block it gives back and the shortages that decide when
// the block may be taken again. This file, set up by the program's entry point, is the one place
// that holds them.
ReserveState state;

// A thread short twice is noted once: its one retake ends its shortage.
void note_short(std::uintptr_t thread) {
    std::uintptr_t* free_slot = nullptr;
    for (std::uintptr_t& slot : state.short_threads) {
        if (slot == thread) {
            return;
        }
        if (slot == 0 && free_slot == nullptr) {
            free_slot = &slot;
        }
    }
    if (free_slot != nullptr) {
        *free_slot = thread;
    }
}

void end_shortage(std::uintptr_t thread) {
    std::ranges::replace(state.short_threads, thread, std::uintptr_t{0});
}

bool any_thread_short() {
    return std::ranges::any_of(state.short_threads, [](std::uintptr_t slot) { return slot != 0; });
}

}  // namespace

void keep_memory_reserve() {
    // Throws rather than letting the allocation try again with the block's room: a command that
    // went on would run to its next shortage with nothing held back.
    std::set_new_handler(&fail_for_want_of_memory);
    // Also the lock's first use, while memory is still plentiful: where a system sets a mutex up
    // at its first lock, that asks for memory.
    retake_memory_reserve();
}

void fail_for_want_of_memory() {
    {
        const std::lock_guard lock(state.mutex);
        note_short(current_thread_number());
        if (state.block != nullptr) {
            give_back_memory_pages(state.block, kReserveBytes);
            state.block = nullptr;
        }
    }
    throw std::bad_alloc();
}

void retake_memory_reserve() noexcept {
    const std::lock_guard lock(state.mutex);
    end_shortage(current_thread_number());
    if (state.block != nullptr || any_thread_short()) {
        return;
    }
    state.block = take_memory_pages(kReserveBytes);
}

bool memory_reserve_held() noexcept {
    const std::lock_guard lock(state.mutex);
    return state.block != nullptr;
}

}  // namespace torlu::platform
