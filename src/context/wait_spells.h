#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace torlu {

// When the application's changes waited for one kind of another process's hold, as spells of
// time, so that what a change asked at a given moment has waited since can be told afterwards,
// however long ago it was asked. Spells that follow each other without a gap (a database wait,
// noted pause by pause) are kept as one; past `kKept` spells the oldest goes. Holds no memory
// of its own to allocate: it is noted from inside SQLite's busy handler.
class WaitSpells {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kKept = 256;

    // A wait from `start` to `end`.
    void note(Clock::time_point start, Clock::time_point end);

    // What the spells took from `since` on.
    Clock::duration since(Clock::time_point since) const;

  private:
    struct Spell {
        Clock::time_point start;
        Clock::time_point end;
    };

    std::array<Spell, kKept> spells_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

}  // namespace torlu
