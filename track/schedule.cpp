// The monster schedule of the ordinary waves: four fixed timetables over the
// frame number of the wave, and the spawners they use.
#include <initializer_list>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

namespace {

// Sorts of Guai.
constexpr int kCharger = 0;
constexpr int kSpinner = 1;
constexpr int kGunner = 2;
constexpr int kAimer = 3;
constexpr int kDrifter = 4;

// Every `step`-th frame from `from` to `to`.
bool Every(int t, int step, int from, int to) { return t >= from && t <= to && t % step == 0; }

// Pattern 1: chargers in rows, then sweeping bands, then at random.
void Chargers(Game& g, int t) {
  auto rows = [&g](std::initializer_list<int> list) {
    for (int r : list) g.Guai(kCharger, r);
  };
  if (t == 1 || t == 41) rows({15, 17, 19});
  if (t == 21 || t == 61) rows({21, 23, 25});
  if (t == 81) rows({11, 13, 15, 17, 19});
  if (t == 101 || t == 141) rows({17, 19, 21, 23, 25});
  if (t == 121) rows({15, 17, 19, 21, 23});
  if (Every(t, 10, 160, 260)) rows({t / 10 - 1});
  if (Every(t, 10, 270, 370)) rows({52 - t / 10});
  if (Every(t, 10, 460, 560)) rows({t / 10 - 37, t / 10 - 36, t / 10 - 35});
  if (Every(t, 10, 570, 670)) rows({78 - t / 10, 77 - t / 10, 76 - t / 10});
  if (Every(t, 10, 760, 960)) rows({t / 10 - 66, t / 10 - 65, 103 - t / 10, 104 - t / 10});
  if (t >= 1000 && t <= 1300) g.MesGuai(kCharger, 30 - t / 50);
}

// Pattern 2: spinners.
void Spinners(Game& g, int t) {
  auto rows = [&g](std::initializer_list<int> list) {
    for (int r : list) g.Guai(kSpinner, r);
  };
  if (t <= 200 && t % 30 == 1) {
    // Three of the rows 9, 13, 17, 21; row 13 is always among them.
    int r = g.rand() % 4;
    if (r == 1) r = 0;
    for (int row : {9, 13, 17, 21})
      if (row != 4 * r + 9) g.Guai(kSpinner, row);
  }
  if (t >= 201 && t <= 220 && t % 5 == 1) rows({18});
  if (t >= 221 && t <= 300 && t % 7 == 1) rows({t / 5 - 26});
  if (t >= 351 && t <= 370 && t % 5 == 1) rows({22});
  if (t >= 371 && t <= 450 && t % 7 == 1) rows({96 - t / 5});
  if (t == 461 || t == 501 || t == 541) rows({13, 17, 21});
  if (t == 481 || t == 521 || t == 561) rows({17, 21, 25});
  if (t >= 561 && t <= 861 && t % 20 == 1) rows({t / 40 + 5});
  if (t >= 561 && t <= 861 && t % 20 == 11) rows({35 - t / 40});
  if (t >= 801 && t <= 961 && t % 15 == 1) rows({20});
  if (t >= 1000 && t <= 1300) g.MesGuai(kSpinner, 30 - t / 50);
}

// Pattern 3: gunners and aiming gunners.
void Gunners(Game& g, int t) {
  if (t == 1 || t == 61) {
    g.Guai(kAimer, 15);
    g.Guai(kGunner, 17);
    g.Guai(kGunner, 19);
  }
  if (t == 31 || t == 91) {
    g.Guai(kGunner, 21);
    g.Guai(kGunner, 23);
    g.Guai(kAimer, 25);
  }
  if (Every(t, 10, 120, 220)) g.Guai(kGunner, t / 10 + 3);
  if (Every(t, 10, 240, 340)) g.Guai(kGunner, 49 - t / 10);
  if (Every(t, 20, 360, 460)) {
    g.Guai(kGunner, t / 10 - 21);
    g.Guai(kGunner, 61 - t / 10);
  }
  if (Every(t, 20, 480, 580)) {
    g.Guai(kAimer, t / 10 - 33);
    g.Guai(kAimer, 73 - t / 10);
  }
  if (t == 600 || t == 630 || t == 660 || t == 690 || t == 720)
    for (int row : {10, 13, 16, 19, 22}) g.Guai(kAimer, row);
  // Then gunners aimed at the runner's row.
  if (t == 840 || t == 860 || t == 880 || t == 900 || Every(t, 10, 910, 970))
    g.Guai(kGunner, con::TruncToInt(g.X));
  if (t >= 1000 && t <= 1300) {
    int what = g.rand() % 2 + 2;
    g.MesGuai(what, 40 - t / 50);
  }
}

// Pattern 4: drifters.
void Drifters(Game& g, int t) {
  struct D {
    float x, y, vx, vy;
  };
  auto send = [&g](std::initializer_list<D> list) {
    for (const D& d : list) g.CpGuai(kDrifter, d.x, d.y, d.vx, d.vy);
  };
  if (t == 1) send({{10, 29, -0.4f, 0.7f}, {14, 29, -0.2f, 0.7f}, {21, 29, 0, 0.65f}});
  if (t == 41) send({{10, 29, -0.2f, 0.7f}, {14, 29, -0.1f, 0.7f}, {18, 29, 0, 0.65f}});
  if (t == 81)
    send({{5, 20, -0.4f, 0.35f},
          {10, 29, -0.4f, 0.7f},
          {14, 29, -0.2f, 0.7f},
          {30, 20, 0.25f, 0.4f},
          {21, 29, 0, 0.65f}});
  if (t == 121)
    send({{5, 20, -0.2f, 0.35f},
          {10, 29, -0.2f, 0.7f},
          {14, 29, -0.1f, 0.7f},
          {30, 20, 0.4f, 0.4f},
          {18, 29, 0, 0.65f}});
  if (t == 161)
    send({{10, 29, -0.4f, 0.7f},
          {14, 29, -0.2f, 0.7f},
          {21, 29, 0, 0.6f},
          {10, 29, -0.2f, 0.7f},
          {14, 29, -0.1f, 0.7f},
          {18, 29, 0, 0.65f}});
  if (t >= 201 && t <= 500 && t % 40 == 1)
    for (int k = 1; k <= 5; ++k) {
      const double vy = (g.rand() % 50) / 80.0 + 0.5;
      g.CpGuai(kDrifter, static_cast<float>(3 * k + 7), 29, 0, static_cast<float>(vy));
    }
  // Streams from the top and bottom corners of the left side.
  if (t >= 541 && t <= 565 && t % 5 == 1) send({{5, 8, -2, 0.2f}});
  if (t >= 591 && t <= 611 && t % 5 == 1) send({{30, 8, 1.5f, 0.2f}});
  if (t >= 641 && t <= 661 && t % 5 == 1) send({{5, 8, -1.5f, 0.3f}});
  if (t >= 691 && t <= 711 && t % 5 == 1) send({{30, 8, 2, 0.3f}});
  if (t >= 750 && t <= 950 && t % 20 == 1)
    for (int k = 1; k <= 3; ++k) {
      const double vy = (g.rand() % 50) / 200.0 + 0.5;  // the speed is drawn before the row
      const int row = 5 * k + 7 + g.rand() % 3;
      g.CpGuai(kDrifter, static_cast<float>(row), 29, 0, static_cast<float>(vy));
    }
  if (t >= 1000 && t <= 1300) g.MesGuai(kDrifter, 5);
}

// The drifter of Guai: it always crosses at 0.8 cells a frame, with a vertical
// drift of at most a third of a row.
void AddDrifter(Game& g, int p) {
  if (p <= 4) p = 5;
  if (p > 30) p = 30;
  Obj o{.x = static_cast<float>(p), .y = 29, .kind = 6, .live = 1};
  if (p == 11 || p == 25) o.y = static_cast<float>(29 - g.rand() % 20);
  // The vertical draw never exceeds 10/30, so this ends exactly when the
  // horizontal draw is 24/30, whose single-precision value is just above 0.8.
  do {
    o.vx = static_cast<float>(((g.rand() % 21) - 10) / 30.0);
    o.vy = static_cast<float>((g.rand() % 25) / 30.0);
  } while (static_cast<double>(o.vx) <= 0.8 && static_cast<double>(o.vy) <= 0.8);
  if (g.rand() % 50 == 0) o.vx = 0;
  g.Add(o);
}

}  // namespace

void Game::NorGuai(int pattern, int t) {
  switch (pattern) {
    case 1:
      Chargers(*this, t);
      break;
    case 2:
      Spinners(*this, t);
      break;
    case 3:
      Gunners(*this, t);
      break;
    case 4:
      Drifters(*this, t);
      break;
    default:
      break;
  }
}

void Game::Guai(int what, int p) {
  const auto row = static_cast<float>(p);
  if (what == -1) {
    // A thrown dart leaves from one of the nine cells around the runner.
    const float x = X - 1 + static_cast<float>(rand() % 3);
    const float y = Y - 1 + static_cast<float>(rand() % 3);
    Add(Obj{.x = x, .y = y, .kind = -1, .live = 1});
  } else if (what >= -11 && what <= -2) {
    // Pickups of the timed powers bob around their row; the others keep it.
    const float vx = what >= -7 && what <= -3 ? -1.0f : 0.0f;
    Add(Obj{.x = row, .y = 29, .vx = vx, .vy = 1, .kind = what, .hit = p, .live = 1});
  } else if (what >= 0 && what <= 3) {
    static constexpr int kKind[4] = {1, 2, 3, 5};
    Add(Obj{.x = row, .y = 29, .vy = 1, .kind = kKind[what], .live = 1});
  } else if (what == 4) {
    AddDrifter(*this, p);
  }
}

void Game::CpGuai(int type, float x, float y, float vx, float vy) {
  int kind;
  switch (type) {
    case 4:
      kind = 6;
      break;
    case 6:
      kind = 10;
      break;
    case 7:
      kind = 11;
      break;
    case 8:
      kind = 12;
      break;
    default:
      return;
  }
  Add(Obj{.x = x, .y = y, .vx = vx, .vy = vy, .kind = kind, .live = 1});
}

void Game::MesGuai(int type, int n) {
  if (n <= 0) return;  // a chance of one in nothing: never
  if (rand() % n != 0) return;
  int v;
  if (type == 1)
    v = ((rand() % 8) + 5) * 2;  // even rows 10 to 24
  else if (type <= 3)
    v = (rand() % 16) + 10;
  else if (type == 4)
    v = (rand() % 75) - 20;  // Guai clamps the row to the field
  else
    return;
  Guai(type, v);
}

}  // namespace game
