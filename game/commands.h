// The program's commands for kept runs; each returns the exit status.
#pragma once

#include <optional>
#include <string>

#include "console/os/platform.h"
#include "console/runs/format.h"
#include "game/texts.h"

namespace game {

// --verify FILE: replays the run headless and says whether it reaches the
// end its file records.
int VerifyCommand(const std::string& path, const std::string& version);
// --runs: the kept runs, best first per mode.
int RunsCommand();
// --replay FILE: plays the run again in the terminal at `speed` times real
// time (space pauses, <- -> change the speed, q stops). `demo`: its bottom
// line says how to play for real.
// `lang`: show the run in this language rather than its own (one warning line).
int ReplayCommand(const std::string& path, con::TerminalOptions::Ambiguous forced, int speed,
                  const std::string& version, bool demo = false,
                  std::optional<Lang> lang = std::nullopt);

// "flipside: FILE: what" on standard error, the file's name made safe to print.
void Complain(const std::string& path, const std::string& what);
// Reads and parses a run file; a file that cannot be replayed at all gets
// its line and nullopt.
std::optional<con::RunFile> LoadRun(const std::string& name, const std::string& version);

}  // namespace game
