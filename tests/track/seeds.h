// Picks a seed for the game's generator whose next draws are the ones a test
// needs, so that a random rule can be checked on chosen values.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "console/rng.h"

namespace track_test {

// The first seed for which `want(rng)` holds on a generator seeded with it.
template <class Want>
uint32_t FindSeed(Want want) {
  for (uint32_t seed = 1; seed < 200'000'000u; ++seed) {
    con::Rng rng(seed);
    if (want(rng)) return seed;
  }
  ADD_FAILURE() << "no seed gives the wanted draws";
  return 0;
}

}  // namespace track_test
