// The item schedule: every other frame a roll decides whether a pickup or a
// run of orbs comes in on a random row. RandGood also launches the thrown
// darts and moves the water drops.
#include <algorithm>

#include "game/game.h"

namespace game {

namespace {

// The water drops fly right one cell a frame until they pass column-cell 28
// or leave the rows of the field.
void Drops(Game& g) {
  for (auto& drop : g.I) {
    if (drop[0] == -1) continue;
    g.Color(0);
    g.Setpos(static_cast<float>(drop[0]), static_cast<float>(drop[1]));
    g.Put(drop[0] == 20 ? "===" : "   ");
    drop[1] += 1;
    if (drop[0] > 27 || drop[0] <= 0 || drop[1] > 28) {
      drop[0] = drop[1] = -1;
    } else {
      g.Color(1);
      g.Setpos(static_cast<float>(drop[0]), static_cast<float>(drop[1]));
      g.Put("■");
    }
    g.Color(0);
  }
}

}  // namespace

void Game::RandGood() {
  if (Biao > 0) {
    Biao -= 1;
    Guai(-1, 0);
  }

  // Gd[1] is the pending roll, Gd[2] counts the frames of a run of orbs and
  // Gd[3] is the row. None of it is reset between waves: a run of orbs cut
  // off by the end of a wave goes on in the next.
  int& roll = Gd[1];
  auto done = [this] { std::fill(std::begin(Gd), std::end(Gd), 0); };
  if (roll == 0) {
    roll = rand() % 1000 + 1;
    if (Win == 7) roll = 10086;  // nothing ever comes in the last wave
    Gd[3] = rand() % 16 + 8;
  } else if (roll <= 5) {
    Guai(-2 - roll, Gd[3]);  // fire, water, wind, thunder, magnet
    done();
  } else if (roll >= 20 && roll <= 26) {
    Guai(-8, Gd[3]);
    done();
  } else if (roll >= 30 && roll <= 36) {
    Guai(-9, Gd[3]);
    done();
  } else if (roll >= 40 && roll <= 99) {
    // Five orbs, one every other frame, so they travel two cells apart.
    Gd[2] += 1;
    if (Gd[2] % 2 != 0) Guai(roll <= 69 ? -10 : -11, Gd[3]);
    if (Gd[2] > 8) done();
  } else if (Boss != 0 && roll >= 450 && roll <= 500) {
    Guai(-2, Gd[3]);  // thrown darts only matter against a boss
    done();
  } else {
    roll = 0;
  }

  Drops(*this);
}

}  // namespace game
