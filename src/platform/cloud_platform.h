#pragma once

#include "platform/http_client.h"
#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// What the cloud account code takes from the system: HTTP, sealing for the user, random bytes.
struct CloudPlatform {
    const HttpClientFactory& http;
    Sealer& sealer;
    RandomSource& random;
};

}  // namespace torlu::platform
