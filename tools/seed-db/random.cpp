/*
 * Implements the seeder's portable generator: splitmix64 spreads a seed over four state words, and
 * next advances them by the xoshiro256** step. The other methods shape next's output into bounded
 * integers, fractions and choices. for_stream derives one seed per stream, so an equal seed and
 * stream always give the same sequence.
 */
#include "random.h"

#include <numeric>

namespace torlu::seeder {
namespace {

std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t rotate_left(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

}  // namespace

Random::Random(std::uint64_t seed) {
    for (auto& word : state_) {
        word = splitmix64(seed);
    }
}

Random Random::for_stream(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t mixed = seed ^ (stream * 0xD1B54A32D192ED03ULL);
    return Random(splitmix64(mixed));
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotate_left(state_[1] * 5, 7) * 9;
    const std::uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = rotate_left(state_[3], 45);
    return result;
}

std::uint64_t Random::below(std::uint64_t bound) {
    if (bound == 0) {
        return 0;
    }
    // The modulo bias is below 2^-40 for every bound a fixture uses.
    return next() % bound;
}

std::int64_t Random::between(std::int64_t low, std::int64_t high) {
    // Returns low without drawing, so a call with high <= low leaves the sequence where it was.
    if (high <= low) {
        return low;
    }
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<std::int64_t>(below(span));
}

double Random::unit() {
    // The top 53 bits are scaled by 2^-53, so the largest result lies just below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

bool Random::chance(double probability) {
    return unit() < probability;
}

std::size_t pick_weighted(Random& random, std::span<const double> weights) {
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    double target = random.unit() * total;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (target < weights[i]) {
            return i;
        }
        target -= weights[i];
    }
    // Example: weights {1, 3} with unit 0.5 give target 2, which passes index 0 and lands on 1.
    // This line covers rounding that carries target past the end.
    return weights.empty() ? 0 : weights.size() - 1;
}

}  // namespace torlu::seeder
