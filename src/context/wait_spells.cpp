#include "context/wait_spells.h"

#include <algorithm>

namespace torlu {
namespace {

// Between two pauses of one wait the waiter only tries again: a gap this short is part of it.
constexpr std::chrono::milliseconds kSameWait{1};

}  // namespace

void WaitSpells::note(Clock::time_point start, Clock::time_point end) {
    if (end <= start) {
        return;
    }
    if (count_ > 0) {
        Spell& last = spells_[(first_ + count_ - 1) % kKept];
        if (start <= last.end + kSameWait && start >= last.start) {
            last.end = std::max(last.end, end);
            return;
        }
    }
    if (count_ == kKept) {
        first_ = (first_ + 1) % kKept;
        --count_;
    }
    spells_[(first_ + count_) % kKept] = Spell{.start = start, .end = end};
    ++count_;
}

WaitSpells::Clock::duration WaitSpells::since(Clock::time_point since) const {
    Clock::duration total{0};
    for (std::size_t i = 0; i < count_; ++i) {
        const Spell& spell = spells_[(first_ + i) % kKept];
        total += std::max(Clock::duration(0), spell.end - std::max(spell.start, since));
    }
    return total;
}

}  // namespace torlu
