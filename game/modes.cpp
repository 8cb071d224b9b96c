// Play modes chosen by the access code.
#include "game/game.h"

namespace game {

bool Game::PlayMode() {
  switch (codes.Match(code)) {
    case Mode::Practice:
      Ball(5);
      Blomax = 666;
      Blo = 666.0f;
      return true;
    case Mode::Immortal:
      // 999999999 is held in single precision as 1000000000.
      Blomax = 999999999;
      Blo = 1000000000.0f;
      Ren = 3;
      return true;
    case Mode::Custom: {
      Put(Text::CustomTalent);
      // No range check: talents outside 1..5 jump like talent 1.
      con.ReadInt(Ren);
      Put(Text::CustomHitPoints);
      // Once the input has failed, the prompt takes nothing and h keeps this
      // value: the maximum the runner already has, or the starting 100 when
      // that would lose every attempt at once.
      int h = Blomax > 0 ? Blomax : 100;
      con.ReadInt(h);
      Blomax = h;
      Blo = static_cast<float>(h);
      return true;
    }
    case Mode::Fragile:
      Blomax = 1;
      Blo = 1.0f;
      return true;
    case Mode::Normal:
      return true;
    case Mode::None:
      break;
  }
  Put(Text::WrongCode);
  return false;
}

}  // namespace game
