// The restart, the wave start and the outcome of a wave.
#include <cstdint>

#include "console/numbers.h"
#include "game/game.h"

namespace game {

void Game::Restart() {
  Cls();
  ClearStore();
  for (auto& drop : I) drop[0] = drop[1] = -1;
  T = 0;
  bl = 0;
  br = -1;
  Upt = 0;
}

bool Game::WaveStart() {
  // Full hit points: the first frame's clamps bring this down to Blomax. Only
  // the immortal and custom maxima overflow the product, and their play mode
  // replaces the value below.
  Blo = static_cast<float>(con::WrapMul(Blomax, 100));
  Ding = 6.25f;
  for (int k = 0; k < 10; ++k) Bgo1[k] = Bgo2[k] = Bgo3[k] = 0;
  // Waves 1, 3 and 5 keep counting from the ordinary wave before them.
  if (Win % 2 == 0) T = 0;

  // A retried wave (D > 0) keeps its pattern or boss and skips the ceremony.
  if (Win % 2 == 0 && D == 0) {
    if (Win > 0) Ball(5);  // a new talent after each boss beaten
    Boss = 0;
    // Each ordinary wave uses a pattern none of the earlier ones used.
    bool used;
    do {
      L = rand() % 4 + 1;
      used = false;
      for (int k = 0; k < Win / 2; ++k) used = used || Ll[k] == L;
    } while (used);
    Ll[Win / 2] = L;
  } else if (Win % 2 != 0 && D == 0) {
    if (Win == 7) {
      Boss = 6;
      T = 0;
      Blomax = con::WrapAdd(Blomax, 100);  // wraps like the hardware for a custom maximum near 2^31
    } else {
      // Unwritten slots hold 0 and never match, so the three bosses each come once.
      bool used;
      do {
        Boss = rand() % 3 + 1;
        used = false;
        for (int k = 0; k < 4; ++k) used = used || Bl[k] == Boss;
      } while (used);
    }
    Bl[Win / 2] = Boss;
    // The speeds go with the place and the attack: an attack cut short when an
    // earlier boss wave ended (a lob, a walk) would otherwise carry the boss
    // off the field, where nothing hits it and its sprite lands through
    // refused cursor moves.
    for (int b = 1; b <= 3; ++b) BossStart(b);
    ColorCmd("4C");
    Sleep(20);
    ColorCmd("0F");
    Map(0, 1);
    Sleep(1000);
  } else if (Win % 2 != 0) {
    BossRetry();
  }

  if (Win % 2 != 0) {
    Bblomax = (Win / 2 + 1) * 500;
    Bblo = Bblomax;
    if (Boss == 2) Ding = 12.25f;  // against boss 2 alone the runner's home lies further right
  }
  return PlayMode();
}

int Game::Outcome() {
  // A loss counts even when the boss fell in the same frame.
  if (Blo <= 0) {
    Sleep(1000);
    D += 1;
    ColorCmd("7F");
    Setpos(15, 11);
    Color(4);
    Put("GAME OVER...");
    Sleep(2000);
    return 0;
  }
  if (Win == 6) {
    ColorCmd("7F");
    Setpos(15, 11);
    Color(4);
    Put(Text::HoldOut);
    Sleep(2000);
    Setpos(30, 0);
    Win = 7;
    D = 0;
    return 1;
  }
  if (Win == 7) {
    Sleep(1000);
    ColorCmd("6E");
    Setpos(15, 11);
    Color(5);
    Put("YOU WIN !");
    Sleep(2000);
    Setpos(30, 0);
    return 2;
  }
  Sleep(1000);
  Win += 1;
  D = 0;
  return 1;
}

}  // namespace game
