#pragma once

namespace torlu::platform {

// A block of memory held back for the moment memory runs out. When an allocation fails, the
// new-handler gives the block back to the system and then throws std::bad_alloc, so that what
// the exception unwinds through finds room again: nlohmann's teardown of a JSON value asks for
// memory (a list as long as the value's largest container) inside a noexcept destructor, and a
// value half built when memory ran out would otherwise end the process there.
//
// Installs the new-handler and takes the block. Called once, by a program's entry point, before
// anything else runs.
void keep_memory_reserve();

// Takes the block again after it was given back; does nothing while it is held, or when the
// memory for it is still short (the next call tries again). Called where a failure for want of
// memory ends and what was built has been freed: once a command has answered, and where a reader
// catches the failure and answers it as a result, after which the program goes on.
void retake_memory_reserve() noexcept;

// Gives the block back and throws std::bad_alloc, as the new-handler does: for code that learns
// of a shortage from a result (a reader that ran out of memory) and fails as if the allocation
// had failed in its own hands.
[[noreturn]] void fail_for_want_of_memory();

// Whether the block is held now.
bool memory_reserve_held() noexcept;

}  // namespace torlu::platform
