// Reads the options, builds the console, runs the game.
#include <ctime>
#include <iostream>

#include "console/console.h"
#include "console/headless.h"
#include "game/game.h"

int main() {
  con::HeadlessBackend backend;
  con::Console console(backend);
  auto game = std::make_unique<game::Game>(console);
  game->Main([] { return static_cast<uint32_t>(std::time(nullptr)); });
  return 0;
}
