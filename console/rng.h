// The game's random generator: values 0 to 32767, the range every `rand() % n`
// in the rules assumes. A linear congruential generator with the classic
// constants, so a seed always gives the same run on every platform.
#pragma once

#include <cstdint>

namespace con {

class Rng {
 public:
  explicit Rng(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  // Next value, 0 to 32767.
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

}  // namespace con
