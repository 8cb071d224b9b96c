/*
 * Looks for the demo run in the places derived from the program's own path and hands the first one
 * present to ReplayCommand in demo mode, passing its exit status on.
 */
#include "game/demo.h"

#include <cstdio>

#include "console/os/platform.h"
#include "game/commands.h"
#include "game/codes.h"
#include "game/runs.h"

namespace game {

std::vector<std::string> DemoPlaces(const std::string& program) {
  const size_t slash = program.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  const std::string dir = program.substr(0, slash + 1);
  // /usr/games/flipside gives /usr/games/demo.run, then /usr/games/../share/flipside/demo.run.
  return {dir + "demo.run", dir + "../share/flipside/demo.run"};
}

int DemoCommand(con::TerminalOptions::Ambiguous forced, int speed, const std::string& version, Lang lang) {
  const std::vector<std::string> places = DemoPlaces(con::ExecutablePath());
  for (const std::string& place : places) {
    // Only a missing file moves the search on; one that is there but unusable is left to
    // ReplayCommand to report.
    if (con::ReadSmallFile(place, con::kMaxRunFileBytes).status == con::SmallFile::Status::Missing) continue;
    const int status = ReplayCommand(place, forced, speed, version, true, lang);
    std::printf("That was the demo. To play: flipside (the access codes: flipside --help, man flipside)\n");
    return status;
  }
  std::fprintf(stderr, "flipside: the demo run is not installed (looked for %s)\n",
               places.empty() ? "it beside the program" : ShownPath(places[0] + " and " + places[1]).c_str());
  return 1;
}

}  // namespace game
