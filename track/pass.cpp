// The object pass of Move: every record from the front to the tail is judged,
// stepped, aged and given its kind's rules once per frame.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

// The slots a pass of water hits looks at, in slot order: every slot that
// held a drop when the pass began, and the first free slot (-1, -1). A free
// slot strikes like a drop, and all free slots alike, so none after the
// first can ever strike first; a drop freed during the pass is still looked
// at, now as a free slot, in its place.
struct DropSlots {
  int slot[std::extent_v<decltype(Game::I)>];
  int n = 0;
};

DropSlots SlotsToLookAt(const Game& g) {
  DropSlots d;
  bool free_taken = false;
  for (int k = 0; k < static_cast<int>(std::size(g.I)); ++k) {
    const bool free = g.I[k][0] == -1 && g.I[k][1] == -1;
    if (free && free_taken) continue;
    free_taken = free_taken || free;
    d.slot[d.n++] = k;
  }
  return d;
}

// Water drops strike any monster or shot in the four-row band around them
// anywhere to their left. A free slot (-1, -1) takes part like a drop. The
// first drop that strikes ends the object, so no later drop can: the look
// stops there (and never starts for an object that cannot be struck).
void WaterHits(Game& g, int i, const DropSlots& slots) {
  Obj& o = g.B[i];
  if (o.kind <= 0 || o.live == 0) return;
  for (int k = 0; k < slots.n; ++k) {
    int* drop = g.I[slots.slot[k]];
    const int row = drop[0], col = drop[1];
    if (std::fabs(o.x - static_cast<float>(row)) < 2 && o.y - static_cast<float>(col) <= 2) {
      g.Setpos(static_cast<float>(row), static_cast<float>(col));
      g.Put(row == 20 ? "===" : "   ");
      drop[0] = drop[1] = -1;
      o.live = 0;
      g.Exp += 2;
      return;
    }
  }
}

// Charger: comes in to column-cell 25, waits, steps back and turns red at age
// 30, then charges left from age 35.
void ChargerRules(Obj& o) {
  if (o.y <= 25 && o.mode == 0) {
    o.vy = 0;
    o.mode = 1;
  }
  if (o.age == 30) {
    o.y += 1.5f;
    o.mode = 2;
  }
  if (o.age == 35) {
    o.vy = 1.5f;
    o.mode = 3;
  }
}

// Gunners stop at column-cell 20 (aiming gunners at 21), blink as a warning
// and at age 45 give way to a beam on their row.
void GunnerRules(Game& g, Obj& o) {
  if (o.kind == 3 && o.y <= 20) o.vy = 0;
  if (o.kind == 5 && o.y <= 21) o.vy = 0;
  if (o.age > 30 && o.age % 2 == 0) o.mode = 1 - o.mode;
  // Only the aiming gunner follows the runner's row: down for a while, up
  // until just before it fires.
  if (o.kind == 5 && o.age <= 30 && o.x < g.X)
    o.vx = -0.2f;
  else if (o.kind == 5 && o.age <= 70 && o.x > g.X)
    o.vx = 0.2f;
  else
    o.vx = 0;
  if (o.age == 45) {
    o.live = 0;
    // Head at 32 so that its first step shows it at 29, the right edge.
    g.Add(Obj{.x = o.x, .y = 32, .vy = 3, .kind = 4, .live = 1});
  }
}

// The splitter's burst: four children flying apart along two crossed axes.
// A burst in which neither speed exceeds half a cell per frame is drawn again.
void Burst(Game& g, int i) {
  float a, b;
  do {
    a = static_cast<float>((g.rand() % 41) / 40.0);
    b = static_cast<float>((g.rand() % 41) / 40.0);
  } while (!(a > 0.5 || b > 0.5));
  const float x = g.B[i].x, y = g.B[i].y;
  // Children start at age 11 so that they never burst in their turn.
  for (auto [vx, vy] : {std::pair{-a, -b}, {-b, a}, {a, b}, {b, -a}})
    g.Add(Obj{.x = x, .y = y, .vx = vx, .vy = vy, .kind = 9, .age = 11, .live = 1});
  g.B[i].live = 0;
}

// The homer steers towards the runner by 0.2 per axis while it is young.
void Steer(const Game& g, Obj& o) {
  const double pull = std::max(0.0, 0.2 - o.age / 25);
  if (o.x > g.X && o.vx < 1.2) o.vx = static_cast<float>(o.vx + pull);
  if (o.x < g.X && o.vx > -1.2) o.vx = static_cast<float>(o.vx - pull);
  if (o.y > g.Y && o.vy < 1.2) o.vy = static_cast<float>(o.vy + pull);
  if (o.y < g.Y && o.vy > -1.2) o.vy = static_cast<float>(o.vy - pull);
}

// Drifters, homers and splitters. Returns false when the object expired, which
// ends the pass for this frame.
bool BubbleRules(Game& g, int i) {
  Obj& o = g.B[i];
  // A bubble that has slowed down (or drifts down or right) fades out.
  if (o.vx < 0.25 && o.vy < 0.25 && o.age > 49) {
    o.live = 0;
    g.FrontCheck(i);
    g.Map(1, i);
    return false;
  }
  if (o.age % 5 == 0) o.mode = g.rand() % 4;
  if (o.kind == 9 && o.age == 7) Burst(g, i);
  if (o.kind == 8) Steer(g, o);
  return true;
}

// The rules of the object's kind after its step; false ends the pass.
bool KindRules(Game& g, int i) {
  Obj& o = g.B[i];
  switch (o.kind) {
    case 1:
      ChargerRules(o);
      break;
    case 2:
      if (o.age % 3 == 0) o.mode = 1 - o.mode;  // the spinner turns
      break;
    case 3:
    case 5:
      GunnerRules(g, o);
      break;
    case 6:
    case 8:
    case 9:
      return BubbleRules(g, i);
    case 13:
    case 14:
    case 15:
    case 16:
      g.BoltRules(i);
      break;
    default:
      break;
  }
  return true;
}

// Keeps the nearest monster or shot ahead of the runner (within three rows)
// and the nearest other one, for the next fire dart to aim at.
void TargetSearch(Game& g, int i) {
  const Obj& o = g.B[i];
  if (o.live != 1 || o.hit != 0 || o.kind <= 0) return;
  const float dx = o.x - g.X, dy = o.y - g.Y;
  const float d = dx * dx + dy * dy;
  if (o.y > g.Y && std::fabs(o.x - g.X) <= 3 && static_cast<float>(g.Dis) > d) {
    g.Dis = con::TruncToInt(d);
    g.Disb = i;
  } else if (static_cast<float>(g.Dis1) > d) {
    g.Dis1 = con::TruncToInt(d);
    g.Disb1 = i;
  }
}

}  // namespace

void Game::ObjectPass() {
  // No drop is launched during the pass: which slots to look at is known now.
  const DropSlots slots = SlotsToLookAt(*this);
  // br is read again before every visit: records appended during the pass
  // (beams, a splitter's children) are visited in the same pass.
  for (int i = bl; i <= br; ++i) {
    Obj& o = B[i];
    // A monster about to leave the field is retired before it is drawn there.
    if (o.kind <= 97 &&
        (o.x - o.vx <= 5 || o.x - o.vx >= 30 || o.y - o.vy <= 0 || o.y - o.vy >= 30)) {
      o.live = 0;
      Map(1, i);
    }
    WaterHits(*this, i, slots);
    if (o.age > 99) o.live = 0;
    if (o.live == 0) FrontCheck(i);
    Map(1, i);
    if (o.live == 0) continue;
    o.age += 1;
    if (!KindRules(*this, i)) return;
    TargetSearch(*this, i);
  }
}

}  // namespace game
