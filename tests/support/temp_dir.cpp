/*
 * Makes a uniquely named folder under the system temp folder with mkdtemp, aborting on failure,
 * and removes it with everything in it on destruction, ignoring errors.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <string>

namespace torlu::testing {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torlu-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace torlu::testing
