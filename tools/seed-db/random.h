#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace torlu::seeder {

// xoshiro256** seeded through splitmix64: small, fast and the same on every platform and standard
// library, which std::mt19937 with the standard distributions is not.
class Random {
  public:
    explicit Random(std::uint64_t seed);

    std::uint64_t next();
    // Uniform in [0, bound); 0 when bound is 0.
    std::uint64_t below(std::uint64_t bound);
    // Uniform in [low, high], both included.
    std::int64_t between(std::int64_t low, std::int64_t high);
    // Uniform in [0, 1).
    double unit();
    // true with the given probability.
    bool chance(double probability);

    template <typename T>
    const T& pick(std::span<const T> items) {
        return items[static_cast<std::size_t>(below(items.size()))];
    }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return pick(std::span<const T>(items));
    }

    // An independent generator for one row, so rows can be rendered in any order.
    static Random for_stream(std::uint64_t seed, std::uint64_t stream);

  private:
    std::uint64_t state_[4];
};

// Index into `weights` chosen with probability proportional to its weight.
std::size_t pick_weighted(Random& random, std::span<const double> weights);

}  // namespace torlu::seeder
