// The steps of the kinds that are not monsters: pickups (-2 to -9), experience
// orbs (-10, -11), boss 3's banner cells (99 to 599) and the erasers (98) that
// wipe the banner afterwards.
#include <string_view>

#include "game/game.h"

namespace game {

namespace {

// Contact classes handed to Pan.
constexpr int kOrb = -1;
constexpr int kPickup = -2;
constexpr int kBox = 1;

// Label and colour of each pickup, by -kind - 2.
struct Look {
  std::string_view label;
  int colour;
};
constexpr Look kPickups[8] = {
    {"﹝镖﹞", 3}, {"﹝火﹞", 4}, {"﹝水﹞", 1}, {"﹝风﹞", 0},
    {"﹝雷﹞", 6}, {"﹝磁﹞", 5}, {"﹝血﹞", 2}, {"﹝忍﹞", 14},
};

// Pickups and orbs blink white on two frames out of seven.
bool Blink(int t) { return t % 7 == 0 || t % 7 == 1; }

// The pickups of the timed powers (fire, water, wind, thunder, magnet) bob
// around their home row, kept between rows 7 and 28.
void Bob(Obj& o) {
  if (o.x <= 7) o.x = 7;
  if (o.x >= 28) {
    o.x = 28;
  } else if (o.x >= static_cast<float>(o.hit + 1) && o.mode == 1) {
    o.mode = 0;
  } else if (o.x <= static_cast<float>(o.hit - 1) && o.mode == 0) {
    o.mode = 1;
  }
  if (o.mode == 1 && o.vx >= -1) o.vx = static_cast<float>(static_cast<double>(o.vx) - 0.2);
  if (o.mode == 0 && o.vx <= 1) o.vx = static_cast<float>(static_cast<double>(o.vx) + 0.2);
}

void Pickup(Game& g, int type, int i) {
  Obj& o = g.B[i];
  if (o.x < 5) o.x = 5;
  g.EraseBubble(o.x, o.y);  // a pickup has the shape of a drifter
  if (!o.live) return;
  o.y -= o.vy;
  o.x -= o.vx;
  if (o.kind >= -7 && o.kind <= -3) Bob(o);
  const Look& look = kPickups[-o.kind - 2];
  // The wind's own colour is white, so it blinks cyan.
  g.Color(Blink(g.T) ? (o.kind == -5 ? 1 : 0) : look.colour);
  g.Setpos(o.x - 1, o.y);
  g.Put("︹");
  g.Setpos(o.x + 1, o.y);
  g.Put("︺");
  g.Setpos(o.x, o.y - 1);
  g.Put(look.label);
  if (type == 1) g.Pan(kPickup, o.x, o.y, i);
}

// While the magnet runs an orb closes a tenth, a ninth, ... and at last all
// of the way to the runner, so its ninth pulled frame lands it there.
void Orb(Game& g, int type, int i) {
  Obj& o = g.B[i];
  if (o.x < 5) o.x = 5;
  g.EraseRun(o.x, o.y, 2);
  if (!o.live) return;
  // The ninth pull always ends in the runner's reach, where the orb is
  // collected, so the divisor never drops below 1; the guard only keeps a
  // damaged record from dividing by zero.
  if (g.Magne > 0 && o.mode < 9) {
    o.mode += 1;
    const auto left = static_cast<float>(10 - o.mode);
    o.x += (g.X - o.x) / left;
    o.y += (g.Y - o.y) / left;
  }
  o.y -= o.vy;
  g.Color(Blink(g.T) ? 0 : (o.kind == -10 ? 5 : 7));
  g.Setpos(o.x, o.y);
  g.Put("◆");
  if (type == 1) g.Pan(kOrb, o.x, o.y, i);
}

// Erasers blank the banner's path, mending the ground line where they cross it.
void Eraser(Game& g, int i) {
  Obj& o = g.B[i];
  if (!o.live) return;
  o.y -= o.vy;
  g.Setpos(o.x, o.y);
  g.Put(o.x == 20 ? "==" : "  ");
  if (o.y <= 3) o.live = 0;
}

// One letter of boss 3's sentences (two columns); each hundred is one
// sentence, the code modulo its length the letter.
static std::string_view BannerGlyph(const Texts& texts, int code) {
  if (code == 99) return "█";
  if (code < 100 || code > 599) return "";
  const int sentence = code / 100 - 1;
  return texts.TauntLetter(sentence, code % kTauntLength[sentence]);
}

// Banner cells never erase: each image stays until an eraser passes. A cell
// that has reached the left edge dies before moving, leaving its last image.
void Banner(Game& g, int type, int i) {
  Obj& o = g.B[i];
  if (o.y <= 3) o.live = 0;
  if (!o.live) return;
  o.y -= o.vy;
  g.Color(5);
  g.Setpos(o.x, o.y);
  g.Put(BannerGlyph(*g.texts, o.kind));
  if (type == 1) g.Pan(kBox, o.x, o.y, i);
}

}  // namespace

void Game::StepItem(int type, int i) {
  const int kind = B[i].kind;
  if (kind >= -9 && kind <= -2)
    Pickup(*this, type, i);
  else if (kind == -10 || kind == -11)
    Orb(*this, type, i);
  else if (kind == 98)
    Eraser(*this, i);
  else if (kind >= 99)
    Banner(*this, type, i);
}

}  // namespace game
