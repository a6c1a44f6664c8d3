#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/instance_handover.h"

namespace torlu::platform {

// The running instance's side: holds the instance lock for as long as it lives and takes the
// launches that later processes hand over.
class PrimaryInstance {
  public:
    virtual ~PrimaryInstance() = default;
    // Starts accepting handovers. The handler runs on a background thread, once per second
    // launch, after the launch's user was checked to be this process's user. Handovers that
    // arrive before this call wait for it.
    virtual void start(std::function<void(InstanceHandover)> handler) = 0;
};

// Either this process is now the one instance (`primary` set), or a running instance of the same
// user took this launch over (`primary` null) and this process should end with code 0.
struct InstanceClaim {
    std::unique_ptr<PrimaryInstance> primary;
};

struct InstanceClaimError {
    enum class Kind {
        // The facility itself is unusable (its private folder, lock or socket): this process
        // cannot tell whether another instance runs.
        Unavailable,
        // Another instance holds the claim but did not take the launch over.
        NoAnswer,
    };
    Kind kind;
    std::string text;
};

// Claims the single instance named by `identifier` for the current user, or hands `launch` to
// the instance that holds it. A running instance gets `patience` to start listening and again to
// take the launch over (it may still be starting up itself).
std::expected<InstanceClaim, InstanceClaimError> claim_single_instance(
    const Environment& env, std::string_view identifier, const InstanceHandover& launch,
    std::chrono::milliseconds patience = std::chrono::seconds(10));

}  // namespace torlu::platform
