#pragma once

#include "frame/fake/fake_context.h"
#include "support/temp_dir.h"

namespace torlu::testing {

// A complete Context over fakes with a fresh data folder and database, the clock pinned to
// 1'700'000'000 and the computer named "TEST-PC".
struct TestContext : FakeContext {
    TestContext()
        : FakeContext(
              {.folder_prefix = "torlu-test", .computer_name = "TEST-PC", .now = 1'700'000'000}) {}
};

}  // namespace torlu::testing
