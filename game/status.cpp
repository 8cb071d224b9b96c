// Status lines, bars, help lines and the talent award screen.
#include <cstdint>
#include <string>

#include "console/backend.h"
#include "console/numbers.h"
#include "game/game.h"

namespace game {

// Names of the jump talents as the award screen shows them; other values
// have no name.
static std::string_view TalentName(const Texts& texts, int ren) {
  return ren >= 1 && ren <= 5 ? texts[static_cast<Text>(static_cast<int>(Text::Talent1) + ren - 1)] : "";
}

// Blanks after a bar's number: they cover a longer bar or number of an
// earlier frame.
static const std::string kBarTail(30, ' ');

// Writes one "▄" for every twentieth of `max` reached, the first at 1. The
// step is summed in double precision and stored back as single precision, so
// a maximum near a billion gets a 21st block from the rounding.
static void Blocks(Game& g, float value, int max) {
  const double step = max / 20.0;
  float f = 1.0f;
  while (value >= f) {
    g.Put("▄");
    float next = static_cast<float>(static_cast<double>(f) + step);
    if (!(next > f)) break;  // a step too small to move f would never end the bar
    f = next;
  }
}

void Game::StatusStage() {
  Color(0);
  Setpos(1, 1);
  // The clamp runs every frame, poisoned or not.
  Blo = CapToMax(Blo, Blomax);
  if (Boss == 0) {
    Put(Text::HitPoints);
    Put(con::TruncToInt(Blo));
    Put("  ");
  }
  Setpos(1, 9);
  Put(Text::Deaths);
  Put(D);
  Put("  ");

  // Level-up: experience beyond the threshold is lost, not carried over, and
  // hit points are not topped up (regeneration fills the new room).
  if (Exp > Expmax) Exp = Expmax;
  if (Exp >= Expmax) {
    Exp = 0;
    Lv += 1;
    Lvl += 1;
    Hui += 1.0f;
    Blomax = con::WrapAdd(Blomax, 5);  // wraps like the hardware for a custom maximum near 2^31
  }

  Setpos(2, 1);
  Color(Lvl > 0 ? 5 : 0);  // a fresh level shows yellow until the next 20th frame
  Put(Text::Level);
  Put(Lv);
  Color(0);
  Setpos(2, 9);
  Put(Text::Experience);
  Put(Exp);
  Put("  ");

  if (Boss > 0) {
    Setpos(3, 1);
    Put(Text::PlayerBar);
    Ball(7);
  }
  if (Boss > 0 && Boss != 6) {
    Setpos(4, 1);
    Put(Text::BossBar);
    Ball(6);
  }
  if (Boss == 6) {
    // The last wave's clock, 15 frames to the second, over the death count.
    Setpos(1, 9);
    Put(Text::Time);
    PutF1(T / 15.0);
    Put(" s  ");
  }
}

void Game::HelpLines() {
  Color(0);
  Setpos(4, 6);
  Put(Text::Help1);
  Setpos(6, 6);
  Put(Text::Help2);
  Setpos(8, 6);
  Put(Text::Help3);
  Setpos(10, 15);
  Put(Text::Help4);
}

void Game::TalentScreen() {
  Cls();
  Color(5);
  Setpos(10, 10);
  Put(Text::NewTalent);
  // Never talent 1, never the one the player has.
  int a;
  do {
    a = rand() % 4 + 2;
  } while (a == Ren);
  Setpos(12, 10);
  Put(TalentName(*texts, a));
  Setpos(14, 10);
  Put(Text::CurrentTalent);
  Put(TalentName(*texts, Ren));
  Setpos(16, 10);
  Put(Text::ChangeTalent);
  for (;;) {
    int key = con.Getch();
    if (key == 'y') {
      Ren = a;
      break;
    }
    // The end of input can bring no answer: keep the talent rather than wait forever.
    if (key == 'n' || key == con::kEndOfInput) break;
  }
  Cls();
  Setpos(20, 0);
  Color(0);
  PutRun('=', 60);
}

void Game::BossBar() {
  Color(4);
  Blocks(*this, static_cast<float>(Bblo), Bblomax);
  Color(0);
  Put(" ");
  Put(Bblo);
  Put(kBarTail);
  Color(0);
}

void Game::PlayerBar() {
  // In the last wave the bar and its number blink magenta, three frames in six.
  const bool blink = Win == 7 && T % 6 <= 2;
  Color(blink ? 3 : 1);
  Blocks(*this, Blo, Blomax);
  Color(blink ? 3 : 0);
  Put(" ");
  PutF1(Blo);
  Put(kBarTail);
}

}  // namespace game
