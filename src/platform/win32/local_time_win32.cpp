/*
 * Converts seconds to local calendar time with localtime_s; a nonzero return gives std::nullopt.
 */
#include "platform/local_time.h"

namespace torlu::platform {

std::optional<std::tm> library_local_time(std::time_t seconds) {
    std::tm local{};
    if (localtime_s(&local, &seconds) != 0) {
        return std::nullopt;
    }
    return local;
}

}  // namespace torlu::platform
