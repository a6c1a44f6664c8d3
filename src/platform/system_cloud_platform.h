#pragma once

#include <atomic>
#include <memory>

#include "platform/cloud_platform.h"
#include "platform/environment.h"

namespace torlu::platform {

// The real forms of what the cloud code takes from the system: HTTP, sealing for the user and
// random bytes. Every request, and every wait on the key store, stops once `give_up` reads true
// (the program quits), when given.
class SystemCloudPlatform {
  public:
    explicit SystemCloudPlatform(const Environment& env,
                                 const std::atomic<bool>* give_up = nullptr);
    SystemCloudPlatform(const SystemCloudPlatform&) = delete;
    SystemCloudPlatform& operator=(const SystemCloudPlatform&) = delete;
    ~SystemCloudPlatform();

    CloudPlatform& get() { return platform_; }

  private:
    std::unique_ptr<HttpClientFactory> http_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<Sealer> sealer_;
    CloudPlatform platform_;
};

}  // namespace torlu::platform
