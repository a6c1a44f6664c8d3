#include "platform/fake/isolated_sealer.h"
#include "platform/win32/dpapi_sealer.h"

namespace torlu::platform {

// The data-protection API keeps no store of its own to leave alone: its keys are the user's.
std::unique_ptr<Sealer> make_isolated_sealer(RandomSource&) {
    return std::make_unique<DpapiSealer>();
}

}  // namespace torlu::platform
