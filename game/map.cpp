// The renderer's dispatch, Move and Ball: the routines that tie the player,
// the track and the bosses together.
#include "game/game.h"

namespace game {

void Game::Map(int type, int k) {
  Color(0);
  if (type == -1 || type == 0) {
    MapBosses(type);
    // A runner thrown above the screen is neither erased nor drawn, and the
    // closing steps are skipped with it.
    if (X < 0) return;
    MapPlayer(type, k);
  } else if (type == 1 || type == 3) {
    StepObject(type, k);
  }
  WindBack();
  Color(0);
}

void Game::Move() {
  MovePlayer();
  ObjectPass();
}

void Game::Ball(int what) {
  switch (what) {
    case 1: BallFire(); break;
    case 2: BallWater(); break;
    case 3: BallWind(); break;
    case 4: BallThunder(); break;
    case 5: TalentScreen(); break;
    case 6: BossBar(); break;
    case 7: PlayerBar(); break;
    default: break;
  }
}

}  // namespace game
