// The monster schedule of the ordinary waves.
#include "game/game.h"

namespace game {

void Game::NorGuai(int, int) {}
void Game::Guai(int, int) {}
void Game::CpGuai(int, float, float, float, float) {}
void Game::MesGuai(int, int) {}

}  // namespace game
