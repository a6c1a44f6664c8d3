#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "support/sanitizers.h"

namespace torlu::testing {

// Why a limit on the address space cannot be tested under AddressSanitizer.
inline constexpr const char* kNoMemoryLimitUnderAddressSanitizer =
    "AddressSanitizer maps terabytes of shadow memory at start, so no limit on the address "
    "space can leave it room to run";

struct LimitedRun {
    std::string outcome;  // how the child ended: "exit 0" when `work` returned
    std::string output;   // what `work` returned
};

// Runs `work` in a forked child whose address space can grow by `headroom` bytes beyond what it
// holds when it starts, and no more, so that asking for more meets an allocation failure, as
// under `ulimit -v`. The outcome names a signal ("killed by signal 6") where the child died.
LimitedRun run_with_memory_headroom(std::size_t headroom, const std::function<std::string()>& work);

// In such a child, takes every block of 16 KiB the address space has left, then gives back `room`
// bytes of them: what the process left free in its heap before would otherwise let the work
// finish whatever the limit. The blocks are held until the child ends.
std::vector<void*> leave_only(std::size_t room);

// In such a child, lets the address space grow as it could before: memory is plentiful again.
bool lift_memory_limit();

}  // namespace torlu::testing
