// The step of one world object (Map call types 1 and 3): erase the old image,
// and while the object lives move it, draw it and, with call type 1, judge its
// contact with the runner. Dead records only erase, so a dead record keeps
// blanking the place where it died until the front passes it.
#include <algorithm>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

// Contact classes handed to Pan.
constexpr int kBox = 1;      // box test, damage by kind
constexpr int kSpin = 2;     // 20 per contact point, the object stays
constexpr int kStrip = 4;    // the beam's strip
constexpr int kDiamond = 6;  // 15, the object is destroyed

// Rows above 5 belong to the status lines: a monster never goes up there.
void Floor(Obj& o) {
  if (o.x < 5) o.x = 5;
}

// Chargers (1): a dot that stops, steps back and charges.
void Charger(Game& g, int type, int i) {
  Obj& o = g.B[i];
  Floor(o);
  g.EraseRun(o.x, o.y - 1, 6);
  if (!o.live) return;
  o.y -= o.vy;
  g.Color(o.mode > 1 ? 4 : 13);  // red once it has stepped back to charge
  g.Setpos(o.x, o.y);
  g.Put("●");
  if (type == 1) g.Pan(kBox, o.x, o.y, i);
}

// Spinners (2): a cross and a diagonal cross taking turns.
void Spinner(Game& g, int type, int i) {
  Obj& o = g.B[i];
  Floor(o);
  g.EraseRun(o.x - 1, o.y - 1, 6);
  g.EraseRun(o.x, o.y - 1, 6);
  g.EraseRun(o.x + 1, o.y - 1, 6);
  if (!o.live) return;
  o.y -= o.vy;
  g.Color(5);
  if (o.mode == 0) {
    g.Setpos(o.x - 1, o.y);
    g.Put("↑");
    g.Setpos(o.x, o.y - 1);
    g.Put("←┼ →");
    g.Setpos(o.x + 1, o.y);
    g.Put("↓");
  } else {
    g.Setpos(o.x - 1, o.y - 1);
    g.Put("↖  ↗");
    g.Setpos(o.x, o.y);
    g.Put("╳");
    g.Setpos(o.x + 1, o.y - 1);
    g.Put("↙  ↘");
  }
  if (type == 1) g.Pan(kSpin, o.x, o.y, i);
}

// Gunners (3) and aiming gunners (5): harmless themselves, they turn into a beam.
void Gunner(Game& g, int, int i) {
  Obj& o = g.B[i];
  Floor(o);
  g.EraseRun(o.x, o.y, 2);
  if (!o.live) return;
  o.y -= o.vy;
  o.x -= o.vx;
  g.Color(o.mode == 1 ? 5 : 4);  // the warning blink before the beam
  g.Setpos(o.x, o.y);
  g.Put("◎");
}

// The beam's cells: one two-column run per whole column-cell k from eight
// cells behind the head (never left of the screen) up to the head.
void BeamWalk(Game& g, const Obj& o, const char* run_text) {
  g.Setpos(o.x, std::max(0.0f, o.y - 8));
  for (int k = std::max(0, con::TruncToInt(o.y) - 8); static_cast<float>(k) <= o.y; ++k)
    g.Put(run_text);
}

// Beams (4): nine cells of "═" sweeping left along a gunner's row.
void Beam(Game& g, int type, int i) {
  Obj& o = g.B[i];
  Floor(o);
  BeamWalk(g, o, con::ti(o.x) == 20 ? "==" : "  ");
  if (!o.live) return;
  o.y -= o.vy;
  g.Color(6);
  BeamWalk(g, o, "═");
  if (type == 1) g.Pan(kStrip, o.x, o.y, i);
}

// Drifters (6), homers (8) and splitters (9): a bubble of three rows.
void Bubble(Game& g, int type, int i) {
  Obj& o = g.B[i];
  Floor(o);
  g.EraseBubble(o.x, o.y);
  if (!o.live) return;
  o.y -= o.vy;
  o.x -= o.vx;
  if (o.kind == 6)
    g.Color(o.mode <= 1 ? 1 : 6);
  else if (o.kind == 9)
    g.Color(o.mode <= 1 ? 4 : 8);
  else
    g.Color(5);
  g.Setpos(o.x - 1, o.y);
  g.Put("︹");
  g.Setpos(o.x + 1, o.y);
  g.Put("︺");
  g.Setpos(o.x, o.y - 1);
  g.Put(o.mode % 2 != 0 ? "〔●〕" : "﹝○﹞");
  if (type == 1) g.Pan(kDiamond, o.x, o.y, i);
}

}  // namespace

void Game::StepObject(int type, int i) {
  switch (B[i].kind) {
    case 1:
      Charger(*this, type, i);
      break;
    case 2:
      Spinner(*this, type, i);
      break;
    case 3:
    case 5:
      Gunner(*this, type, i);
      break;
    case 4:
      Beam(*this, type, i);
      break;
    case 6:
    case 8:
    case 9:
      Bubble(*this, type, i);
      break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
      StepShot(type, i);
      break;
    case -1:
    case -13:
      StepDart(type, i);
      break;
    default:
      if (B[i].kind >= 98 || (B[i].kind <= -2 && B[i].kind >= -11)) StepItem(type, i);
      break;
  }
}

}  // namespace game
