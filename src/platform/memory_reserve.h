#pragma once

namespace torlu::platform {

// A block of memory held back for the moment memory runs out. When an allocation fails, the
// new-handler gives the block back to the system and then throws std::bad_alloc, so that what
// the exception unwinds through finds room again: the failure's answer, a database step rolled
// back, a file put back as it was.
//
// Commands run on several threads at once. A thread that met the new-handler is short from then
// until it calls retake_memory_reserve() itself, and while any thread is short the block stays
// given back: another command ending meanwhile must not take away the room that thread is still
// unwinding in. The last short thread to retake takes the block again.
//
// Installs the new-handler and takes the block. Called once, by a program's entry point, before
// anything else runs.
void keep_memory_reserve();

// Ends the calling thread's shortage, if it had one, then takes the block again when no thread
// is short any more. Does nothing for the block while it is held, while another thread is still
// short, or when the memory for it is still short (the next call, by any thread, tries again).
// Called where a failure for want of memory ends and what was built has been freed: once a
// command has answered, and where a reader catches the failure and answers it as a result, after
// which the program goes on. A thread that met a shortage and never calls it keeps the block
// given back for good (or until a thread that the system later gives the same number calls it):
// the process goes on, but a later shortage finds no room held back for its unwinding.
void retake_memory_reserve() noexcept;

// Counts the calling thread as short, gives the block back and throws std::bad_alloc, as the
// new-handler does: for code that learns of a shortage from a result (a reader that ran out of
// memory) and fails as if the allocation had failed in its own hands.
[[noreturn]] void fail_for_want_of_memory();

// Whether the block is held now.
bool memory_reserve_held() noexcept;

}  // namespace torlu::platform
