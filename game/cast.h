// A kept run as an asciicast v2 recording, which asciinema, its web player
// and the tools around them play: the renderer's bytes of every screen the
// run presented, each at the run's own time.
#pragma once

#include <string>

#include "console/os/platform.h"
#include "console/runs/format.h"
#include "game/runs.h"

namespace game {

struct Cast {
  std::string bytes;    // the whole file: header line, then one event a line
  ReplayResult result;  // how far the run replayed (a cast goes up to there)
  int64_t ms = 0;       // the run's play time, the time of the last event
  int events = 0;
};

// Longest pause a player of the cast shows, in seconds: the longest sleep of
// the rules is the 2 s of "GAME OVER..." and of the win.
inline constexpr int kCastIdleLimit = 2;

// Replays `run` headless and writes what the terminal would have been sent,
// drawing ambiguous glyphs two columns wide when `wide`.
Cast MakeCast(const con::RunFile& run, bool wide);

// --cast: writes the run in `run_path` to `out_path`; the exit status.
int CastCommand(const std::string& out_path, const std::string& run_path,
                con::TerminalOptions::Ambiguous forced, const std::string& version);

}  // namespace game
