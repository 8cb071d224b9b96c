// Contacts between the runner and world objects: pickups and orbs are
// collected, monsters and shots hurt, and while the wind or the thunder runs
// the runner destroys whatever it touches instead.
#include <algorithm>
#include <cmath>

#include "game/game.h"

namespace game {

namespace {

float Diamond(float ro, float co, Spot p) { return std::fabs(ro - p.row) + std::fabs(co - p.col); }

void PickupEffect(Game& g, int kind) {
  switch (kind) {
    case -2:  // thrown darts
      g.Exp += 5;
      g.Biao += 5;
      break;
    case -3:  // fire darts; the fire thaws the runner
      g.Fire = 300;
      g.Ice = 0;
      g.Fir = 3;
      break;
    case -4:
      g.Water = 200;
      break;
    case -5:  // the wind carries the runner to the far right
      g.Wind = 70;
      g.Ding = 28.25f;
      g.Ice = 0;
      g.Vy = g.Y < g.Ding - 1 ? 5.0f : 0.0f;
      if (g.Up > 0) g.Vx = -5;
      if (g.Down == 2) g.Vx = 5;
      break;
    case -6:
      g.Thun = 200;
      g.ColorCmd("1F");
      g.Sleep(20);
      g.ColorCmd("6F");
      g.Sleep(10);
      g.ColorCmd("0F");
      break;
    case -7:
      g.Magne = 300;
      break;
    case -8:  // healing also cures the frost and the poison
      g.Ice = 0;
      g.Drug = 0;
      g.Blo = CapToMax(static_cast<double>(g.Blo) + 20, g.Blomax);
      break;
    case -9:
      g.Exp = std::min(g.Expmax, g.Exp + 20);
      break;
    default:
      break;
  }
}

// Damage of a class-1 contact, by the kind of the object that struck.
void BoxDamage(Game& g, Obj& o) {
  if (o.kind > 98) g.Blo -= 10;  // banner cells hurt 25 in all, with the rule below
  switch (o.kind) {
    case 14:  // frost bolt
      g.Blo -= 15;
      g.Ice = 100;
      o.live = 0;
      break;
    case 15:  // fire bolt: it melts any frost
      g.Blo -= 20;
      g.Ice = 0;
      o.live = 0;
      break;
    case 17:  // poison bolt
      g.Blo -= 5;
      g.Drug = 100;
      o.live = 0;
      break;
    case 13:
    case 16:
      g.Blo -= 10;
      o.live = 0;
      break;
    default:
      g.Blo -= 15;
      break;  // chargers and banner cells stay
  }
}

}  // namespace

void Game::ContactPoints(Spot pts[3]) const {
  // The runner's middle, and one or two points a row above or below it, half
  // a cell behind, depending on its posture.
  const float back = Y - 0.5f;
  const Spot nowhere{-10, -10};
  pts[0] = {X, Y};
  pts[1] = pts[2] = nowhere;
  if (Down == 1 && X == 22) {
    pts[1] = {X + 1, back};
    pts[2] = {X - 1, back};
  } else if (Down == 2) {
    pts[1] = {X + 1, back};
  } else if (Down == 1 || X < 18) {
    pts[1] = {X - 1, back};
  } else {
    pts[1] = {X + 1, back};
    pts[2] = {X - 1, back};
  }
}

void Game::Pan(int cls, float ro, float co, int i) {
  Obj& o = B[i];

  Spot pts[3];
  ContactPoints(pts);

  // Collection: orbs within 1.5, pickups within 2.5.
  if (cls == -1 || cls == -2) {
    for (const Spot& p : pts) {
      const float d = Diamond(ro, co, p);
      if (cls == -1 && d < 1.5f) {
        if (o.kind == -10) Exp += 2;
        if (o.kind == -11) Exp += 1;
      } else if (cls == -2 && d < 2.5f) {
        PickupEffect(*this, o.kind);
      } else {
        continue;
      }
      o.live = 0;
      FrontCheck(i);
      Map(3, i);
      break;
    }
  }

  // Damage, or the storm's contact. After a hit the runner is immune while
  // Killb is above 14 (with talent 1 while it runs at all), and an object
  // never strikes twice; the storm ignores all of that.
  const bool storm = Wind > 0 || Thun > 0;
  if (Wind == 0 && Thun == 0 && (o.aux != 0 || Killb > 14 || (Ren == 1 && Killb > 0))) return;
  auto struck = [&] {
    o.aux = 1;
    Killb = 20;
    Kill = 1;
  };
  for (const Spot& p : pts) {
    const float d = Diamond(ro, co, p);
    if (storm && d < 2.5f) {
      if (o.kind <= 97) Exp += 2;
      o.live = 0;
      Map(3, i);
      return;
    }
    if (cls == 1) {
      if (std::fabs(ro - p.row) < 0.5f && std::fabs(co - p.col) < 1) {
        BoxDamage(*this, o);
        struck();
        Map(3, i);
        return;
      }
    } else if (cls == 2 || cls == 6 || cls == 10 || cls == 11 || cls == 12) {
      if (d < 1.5f) {
        Blo -= cls == 2 ? 20 : 15;
        struck();
        // A spinner stays and may strike again at the next contact point.
        if (cls != 2) {
          o.live = 0;
          FrontCheck(i);
          Map(3, i);
          return;
        }
      }
    } else if (cls == 4) {
      // The beam's head is at (ro, co); its body reaches 8 cells behind it.
      const bool on_beam = co - 8 <= p.col && p.col <= co;
      const float dr = std::fabs(ro - p.row);
      if (storm && dr < 1.5f && on_beam) {
        if (o.kind <= 97) Exp += 2;
        o.live = 0;
        Map(3, i);
        return;
      }
      if (dr < 1 && on_beam) {
        Blo -= 25;
        struck();
        // Knocked back half a cell, and pushed on by the motion step.
        Vy = -1;
        Y -= 0.5f;
        return;
      }
    }
  }
}

}  // namespace game
