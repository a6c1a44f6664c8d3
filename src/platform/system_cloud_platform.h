#pragma once

#include <memory>

#include "platform/cloud_platform.h"
#include "platform/environment.h"

namespace torlu::platform {

// The real forms of what the cloud code takes from the system: HTTP, sealing for the user and
// random bytes.
class SystemCloudPlatform {
  public:
    explicit SystemCloudPlatform(const Environment& env);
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
