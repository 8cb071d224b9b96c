// The program's commands for kept runs; each returns the exit status.
#pragma once

#include <string>

#include "console/os/platform.h"

namespace game {

// --verify FILE: replays the run headless and says whether it reaches the
// end its file records.
int VerifyCommand(const std::string& path, const std::string& version);
// --runs: the kept runs, best first per mode.
int RunsCommand();
// --replay FILE: plays the run again in the terminal at `speed` times real
// time (space pauses, <- -> change the speed, q stops).
int ReplayCommand(const std::string& path, con::TerminalOptions::Ambiguous forced, int speed,
                  const std::string& version);

}  // namespace game
