#pragma once

#include <chrono>
#include <thread>

namespace torlu::testing {

// Whether `holds` comes true within `bound`, looked at every few milliseconds: for what another
// thread or process brings about without telling. Asks for no memory, so a child short of it may
// wait too.
template <typename Condition>
bool comes_true_within(std::chrono::milliseconds bound, const Condition& holds) {
    const auto give_up_at = std::chrono::steady_clock::now() + bound;
    while (!holds() && std::chrono::steady_clock::now() < give_up_at) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return holds();
}

}  // namespace torlu::testing
