// The demo: a winning run shipped with the game, played in the terminal as
// a replay is, for a newcomer who has not met the access codes yet.
#pragma once

#include <string>
#include <vector>

#include "console/os/platform.h"
#include "game/texts.h"

namespace game {

// Where the demo run may be, in order: beside the program (a build folder,
// Windows), then ../share/flipside/demo.run from it (an installed game,
// /usr/games/flipside or PREFIX/bin/flipside).
std::vector<std::string> DemoPlaces(const std::string& program);

// --demo: plays the demo run at `speed` (1 to 64), its texts in `lang`; the
// exit status.
int DemoCommand(con::TerminalOptions::Ambiguous forced, int speed, const std::string& version, Lang lang);

}  // namespace game
