/*
 * Builds the system's HTTP client factory, random source and per-user sealer, and keeps them alive
 * for as long as the CloudPlatform that borrows all three.
 */
#include "platform/system_cloud_platform.h"

#include "platform/system_services.h"

namespace torlu::platform {

// Members start in declaration order, so random_ exists before sealer_ takes it, and all three
// exist before platform_ binds to them.
SystemCloudPlatform::SystemCloudPlatform(const Environment& env, const std::atomic<bool>* give_up)
    : http_(make_system_http_client_factory(HttpLimits{.give_up = give_up})),
      random_(make_system_random_source()),
      sealer_(make_user_sealer(env, *random_, give_up)),
      platform_{*http_, *sealer_, *random_} {}

SystemCloudPlatform::~SystemCloudPlatform() = default;

}  // namespace torlu::platform
