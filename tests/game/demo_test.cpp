// The demo run shipped with the game, and where the game looks for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/os/platform.h"
#include "console/runs/format.h"
#include "game/demo.h"
#include "game/runs.h"

namespace {

// The rules or the version changed: the demo must be made again, and this
// says how. It must still look like play: real hit points, a loss and its
// retry, every wave.
TEST(Demo, TheShippedRunIsAWonPracticeRunWithALoss) {
  const std::string path = std::string(FLIPSIDE_TESTS_DIR) + "/../data/demo.run";
  const con::RunFile run = con::ReadRun(con::ReadSmallFile(path, con::kMaxRunFileBytes).text);
  ASSERT_EQ(run.problem, "") << path;
  const char* remake = "\nMake it anew with `make demo` (the scripted player of tests/tools/).";
  EXPECT_EQ(run.header.version, FLIPSIDE_PROJECT_VERSION) << remake;
  EXPECT_EQ(run.header.mode, "practice");
  EXPECT_FALSE(run.header.wide);
  const game::ReplayResult r = game::Replay(run);
  EXPECT_TRUE(r.ok) << r.problem << remake;
  EXPECT_EQ(r.got.outcome, con::RunOutcome::Won);
  EXPECT_EQ(r.got.waves, 8);
  EXPECT_GE(r.got.deaths, 1);
}

TEST(Demo, IsLookedForBesideTheProgramThenInShare) {
  const struct {
    const char* program;
    std::vector<std::string> places;
  } cases[] = {
      {"/usr/games/flipside", {"/usr/games/demo.run", "/usr/games/../share/flipside/demo.run"}},
      {"/home/a/src/build/release/flipside",
       {"/home/a/src/build/release/demo.run", "/home/a/src/build/release/../share/flipside/demo.run"}},
      {"C:\\Games\\flipside.exe", {"C:\\Games\\demo.run", "C:\\Games\\../share/flipside/demo.run"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(game::DemoPlaces(c.program), c.places) << c.program;
}

}  // namespace
