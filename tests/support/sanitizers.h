#pragma once

namespace torlu::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// How many times longer a whole program takes under the sanitizers, its end with the leak check
// over the web engine's heap included: bounds on a real program's quit are stretched by it.
inline constexpr int kSanitizerSlowdown = kAddressSanitizer ? 3 : 1;

}  // namespace torlu::testing
