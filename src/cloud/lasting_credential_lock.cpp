#include "cloud/lasting_credential_lock.h"

#include <chrono>
#include <thread>

namespace torlu::cloud {

std::expected<LastingCredentialLock, std::string> lock_credentials_after_this_process(
    Context& context) {
    while (true) {
        auto lock = lock_cloud_credentials(context);
        if (lock) {
            return LastingCredentialLock{.counted = std::make_unique<HeldHere>(context.state),
                                         .lock = std::move(*lock)};
        }
        if (context.state.credentials_held_here.load() == 0 || context.state.shutting_down) {
            return std::unexpected(std::move(lock.error()));
        }
        // A failure other than "busy" comes at once; the holder is given a moment to go on.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace torlu::cloud
