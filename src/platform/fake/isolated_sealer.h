#pragma once

#include <memory>

#include "platform/random_source.h"
#include "platform/sealer.h"

namespace torlu::platform {

// A sealer of this system's own kind that leaves the user's key stores alone, for tests and
// benchmarks (`random` must outlive it).
std::unique_ptr<Sealer> make_isolated_sealer(RandomSource& random);

}  // namespace torlu::platform
