// Fire darts, which home in on monsters or the boss while the fire power
// runs, and thrown darts, which fly at the boss.
#include <cmath>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

struct Place {
  float x, y;
};

// Where the single boss of a boss wave stands; false in the all-bosses wave
// and in ordinary waves.
bool BossPlace(const Game& g, Place& p) {
  switch (g.Boss) {
    case 1:
      p = {g.Bx1, g.By1};
      return true;
    case 2:
      p = {g.Bx2, g.By2};
      return true;
    case 3:
      p = {g.Bx3, g.By3};
      return true;
    default:
      return false;
  }
}

bool Near(const Obj& o, Place p) { return std::fabs(o.x - p.x) + std::fabs(o.y - p.y) < 1.5f; }

// Covers 1/parts of the way from the dart to `to`.
void Close(Obj& o, Place to, int parts) {
  const auto n = static_cast<float>(parts);
  o.x += (to.x - o.x) / n;
  o.y += (to.y - o.y) / n;
}

// Fire dart (-13): it closes a fifth, a quarter, a third, a half and then
// the rest of the way, so it strikes by its sixth frame at the latest.
void FireDart(Game& g, int i) {
  Obj& o = g.B[i];
  if (o.x < 5) o.x = 5;
  g.Setpos(o.x, o.y - 0.5f);
  g.Put(con::ti(o.x) == 20 ? "===" : "   ");
  if (!o.live) return;
  if (o.hit == kBossTarget) {
    Place boss{};
    const bool single = BossPlace(g, boss);
    if (g.Boss == 0) {
      o.live = 0;
    } else {
      // In the all-bosses wave the dart has nowhere to fly: it waits and
      // strikes at age 5.
      if ((single && Near(o, boss)) || o.age == 5) {
        g.Bblo -= 2 * g.Lv + 8;
        o.live = 0;
      }
      if (o.live && single) Close(o, boss, 5 - o.age);
    }
  } else {
    // A target index may be stale (its record dead, or beyond the tail after
    // a wind-back, where every record is zero): the dart then simply ends.
    const int t = o.hit;
    Obj* target = t >= 0 && t < kStoreSize ? &g.B[t] : nullptr;
    if (target == nullptr || !target->live) {
      o.live = 0;
    } else {
      const Place at{target->x, target->y};
      if (Near(o, at) || o.age == 5) {
        g.Exp += 2;
        o.live = 0;
        target->live = 0;
      }
      if (o.live) Close(o, at, 5 - o.age);
    }
  }
  // The dart shows where it struck until its dead record blanks it next frame.
  g.Color(g.T % 6 <= 2 ? 5 : 4);
  g.Setpos(o.x, o.y - 0.5f);
  g.Put("●");
}

// Thrown dart (-1): ten frames to the boss; without a boss it is gone at once.
void ThrownDart(Game& g, int i) {
  Obj& o = g.B[i];
  if (o.x < 5) o.x = 5;
  g.Setpos(o.x, o.y);
  g.Put(con::ti(o.x) == 20 ? "==" : "  ");
  Place boss{};
  const bool single = BossPlace(g, boss);
  if (g.Boss == 0) {
    o.live = 0;
  } else if (o.live && ((single && Near(o, boss)) || o.age == 10)) {
    g.Bblo -= 2 * g.Lv + 8;
    o.live = 0;
  }
  if (!o.live) return;
  if (single) Close(o, boss, 10 - o.age);
  g.Color(7);
  g.Setpos(o.x, o.y);
  g.Put(o.age % 2 != 0 ? "×" : "＋");
}

}  // namespace

void Game::BallFire() {
  if (Fir <= 2 && T % 8 == 0) Fir += 1;
  if (Fir <= 0) return;
  const int d = Add(Obj{.x = X, .y = Y - 1 + static_cast<float>(rand() % 3), .kind = -13, .live = 1});
  // Only records in use may be marked: after a wind-back a tracker can still
  // name an index beyond the tail, and marking it would break the rule that
  // every record there is zero.
  auto mark = [this](int t) {
    if (t >= bl && t <= br) B[t].hit = 1;
  };
  auto aim = [&](int hit) {
    if (d >= 0) B[d].hit = hit;
  };
  if (Dis <= 30) {
    aim(Disb);
    mark(Disb);
    Fir -= 1;
  } else if (Boss != 0) {
    aim(kBossTarget);
    Fir -= 1;
  } else if (Dis != kNoTarget) {
    aim(Disb);
    mark(Disb);
    Fir -= 1;
  } else if (Dis1 != kNoTarget) {
    aim(Disb1);
    mark(Disb1);
    Fir -= 1;
  } else if (d >= 0) {
    B[d].live = 0;  // nothing to aim at: the charge is kept
  }
  Dis = Dis1 = kNoTarget;
}

// Darts never touch the runner, so both call types step them alike.
void Game::StepDart(int, int i) {
  if (B[i].kind == -13)
    FireDart(*this, i);
  else
    ThrownDart(*this, i);
}

}  // namespace game
