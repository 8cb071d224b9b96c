// Jump input and talents: the arrow keys at the start of every frame.
#include "game/game.h"

namespace game {

void Game::KeysLeftRight() {}
void Game::KeyUp() {}
void Game::KeyDown() {}
void Game::KeyLatches() {}

}  // namespace game
