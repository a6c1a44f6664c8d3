// Loaded with LD_PRELOAD into a program under test, for the tests of what a command answers when
// memory runs out at any one point of its work: replaces every form of the global operator new
// and fails the Nth allocation made on a thread other than the program's first one, as a system
// out of memory would (the new-handler is called, which throws; the nothrow forms answer null).
// The first thread (the runner's own set-up and printing) is left alone, so that each point of
// the command's work can fail in turn, one run each.
//
// TORLU_FAIL_ALLOCATION_AT: N, counted from 1; unset or 0 fails none.
// TORLU_ALLOCATION_REPORT: a file that gets, at exit, how many allocations were counted: fewer
// than N means the run failed none, and the sweep is through.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Set once, by the first thread, before any other thread can start.
pthread_t first_thread;
long fail_at = 0;
const char* report_path = nullptr;
std::atomic<long> counted{0};

__attribute__((constructor)) void arm() {
    first_thread = ::pthread_self();
    if (const char* at = std::getenv("TORLU_FAIL_ALLOCATION_AT")) {
        fail_at = std::strtol(at, nullptr, 10);
    }
    report_path = std::getenv("TORLU_ALLOCATION_REPORT");
}

// Written with the system's calls alone: the program is ending, and may be short of memory.
__attribute__((destructor)) void report() {
    if (report_path == nullptr) {
        return;
    }
    const int fd = ::open(report_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        return;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", counted.load());
    if (length > 0) {
        (void)!::write(fd, text, static_cast<std::size_t>(length));
    }
    ::close(fd);
}

bool fails_now() {
    if (::pthread_equal(::pthread_self(), first_thread)) {
        return false;
    }
    const long number = counted.fetch_add(1) + 1;
    return number == fail_at;
}

void* take(std::size_t size, std::size_t alignment) {
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    void* block = nullptr;
    const std::size_t at_least = alignment < sizeof(void*) ? sizeof(void*) : alignment;
    return ::posix_memalign(&block, at_least, size) == 0 ? block : nullptr;
}

// As the library's own operator new: on a failure, the new-handler runs (it may free memory and
// let the allocation try again) or, where there is none, std::bad_alloc is thrown.
void* allocate(std::size_t size, std::size_t alignment) {
    if (size == 0) {
        size = 1;
    }
    bool failing = fails_now();
    while (true) {
        void* block = failing ? nullptr : take(size, alignment);
        failing = false;
        if (block != nullptr) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* allocate_or_null(std::size_t size, std::size_t alignment) noexcept {
    try {
        return allocate(size, alignment);
    } catch (...) {
        return nullptr;
    }
}

constexpr std::size_t kPlain = 0;

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size, kPlain);
}
void* operator new[](std::size_t size) {
    return allocate(size, kPlain);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kPlain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, kPlain);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_or_null(size, static_cast<std::size_t>(alignment));
}

// Every block above comes from malloc or posix_memalign, which free releases alike.
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
