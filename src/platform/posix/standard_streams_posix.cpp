#include "platform/standard_streams.h"

namespace torlu::platform {

void use_binary_standard_streams() {}

}  // namespace torlu::platform
