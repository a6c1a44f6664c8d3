/*
 * Builds the real cloud platform from libcurl, getrandom and the Secret Service keyring; the
 * sealer also gets a fallback key file chosen from the environment.
 */
#pragma once

#include "platform/cloud_platform.h"
#include "platform/environment.h"
#include "platform/posix/curl_http_client.h"
#include "platform/posix/getrandom_source.h"
#include "platform/posix/keyring_sealer.h"
#include "platform/posix/secret_service_keyring.h"

namespace torlu::platform {

// The real forms: libcurl, the login keyring (or the fallback key file) and getrandom.
class SystemCloudPlatform {
  public:
    explicit SystemCloudPlatform(const Environment& env)
        : sealer_(keyring_, fallback_key_file(env), random_) {}
    SystemCloudPlatform(const SystemCloudPlatform&) = delete;
    SystemCloudPlatform& operator=(const SystemCloudPlatform&) = delete;

    CloudPlatform& get() { return platform_; }

  private:
    CurlHttpClientFactory http_;
    GetrandomSource random_;
    SecretServiceKeyring keyring_;
    KeyringSealer sealer_;
    // Members are built in declaration order, so keyring_ and random_ exist before sealer_.
    // platform_ comes last because it takes http_, sealer_ and random_.
    CloudPlatform platform_{http_, sealer_, random_};
};

}  // namespace torlu::platform
