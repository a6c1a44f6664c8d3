// The policy file reader: any file content gives a policy or an error, and a policy it accepts is
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "policy/policy_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto policy = torlu::policy::parse_policy_text(text);
    if (!policy) {
        return 0;
    }
    auto again = torlu::policy::parse_policy_text(torlu::policy::policy_to_text(*policy));
    if (!again || *again != *policy) {
        std::abort();
    }
    return 0;
}
