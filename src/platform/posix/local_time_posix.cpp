/*
 * Local calendar time for epoch seconds via the reentrant localtime_r; none when conversion fails.
 */
#include "platform/local_time.h"

namespace torlu::platform {

std::optional<std::tm> library_local_time(std::time_t seconds) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

}  // namespace torlu::platform
