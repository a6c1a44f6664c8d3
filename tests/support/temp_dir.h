#pragma once

#include "platform/fake/temp_dir.h"

namespace torlu::testing {

// A fresh folder for one test, removed with everything in it.
class TempDir : public platform::TempDir {
  public:
    TempDir() : platform::TempDir("torlu-test") {}
};

}  // namespace torlu::testing
