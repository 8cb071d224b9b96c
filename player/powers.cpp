// Water, wind and thunder: the per-frame work of the timed powers, and the
// blast that ends the wind and the thunder.
#include <cmath>
#include <string>
#include <string_view>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

// The blast that ends the wind and the thunder: it hurts the boss and breaks
// off its attack, flashes the screen and wipes every monster and shot, with
// no experience for them. Pickups, orbs and darts (kinds below 1) survive.
void Blast(Game& g, std::string_view first_flash) {
  if (g.Boss != 0) g.Bblo -= 4 * (g.Lv + 4);
  // In the all-bosses wave no single attack is broken off.
  if (g.Boss >= 1 && g.Boss <= 3) g.AttackReset(g.Boss);
  g.ColorCmd(first_flash);
  g.Sleep(20);
  g.ColorCmd("6F");
  g.Sleep(10);
  g.ColorCmd("0F");
  g.Cls();
  for (int i = g.bl; i <= g.br; ++i)
    if (g.B[i].kind > 0) g.B[i].live = 0;
  g.Setpos(20, 0);
  g.PutRun('=', 60);
}

// The wind carries the runner at 5 cells a frame, right to its far home
// column or back left after the blast, and pushes it back to the line if it
// was jumping.
void Push(Game& g, bool towards_right) {
  if (towards_right)
    g.Vy = g.Ding - 1 > g.Y ? 5.0f : 0.0f;
  else
    g.Vy = g.Y > g.Ding - 1 ? -5.0f : 0.0f;
  if (g.Up > 0) g.Vx = -5;
  if (g.Down == 2) g.Vx = 5;
}

}  // namespace

void Game::BallWater() {
  // A drop leaves every fourth frame, from a row that cycles around the runner.
  if (T % 4 == 0) {
    ib = (ib + 1) % 20;
    I[ib][1] = con::TruncToInt(Y - 2);
  }
  switch (T % 16) {
    case 0: I[ib][0] = con::TruncToInt(X); break;
    case 4: I[ib][0] = con::TruncToInt(X - 1); break;
    case 8: I[ib][0] = con::TruncToInt(X + 1); break;
    case 12: I[ib][0] = con::TruncToInt(X - 2); break;
    default: break;
  }
  // Once in twelve frames the drop of the frame before is moved two rows down.
  if (T % 12 == 9) I[ib][0] = con::TruncToInt(X + 2);
  // The power ends in a wave of drops, an arrow head on the runner's row.
  if (Water == 1) {
    for (int i = con::TruncToInt(X - 6); static_cast<float>(i) <= X + 6; ++i) {
      ib = (ib + 1) % 20;
      I[ib][0] = i;
      I[ib][1] = con::TruncToInt((Y - 2) - std::fabs(static_cast<float>(i) - X) * 0.5);
    }
  }
}

void Game::BallWind() {
  if (Wind > 5) Push(*this, true);
  if (Wind <= 4) Push(*this, false);
  if (Wind == 5) {
    Ding = Boss == 2 ? 12.25f : 6.25f;  // the wave's own home column again
    Blast(*this, "3F");
  }
}

void Game::BallThunder() {
  if (Thun == 1) Blast(*this, "9F");
}

}  // namespace game
