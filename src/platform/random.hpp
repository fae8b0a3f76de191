#pragma once

#include <cstdint>
#include <random>

namespace hm {

class Random {
  public:
    explicit Random(std::uint32_t seed = 12345) : engine_(seed) {}
    void seed(std::uint32_t s) { engine_.seed(s); }
    // A whole number in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(engine_);
    }

  private:
    std::mt19937 engine_;
};

}  // namespace hm
