// Status lines, bars, help lines and the talent award screen.
#include "game/game.h"

namespace game {

void Game::StatusStage() {}
void Game::HelpLines() {}
void Game::TalentScreen() {}
void Game::BossBar() {}
void Game::PlayerBar() {}

}  // namespace game
