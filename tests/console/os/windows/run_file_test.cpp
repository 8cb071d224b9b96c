// Kept runs on Windows: the console control handler ends a run on a thread
// of its own while the game's thread goes on writing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "console/headless.h"
#include "console/os/platform.h"
#include "console/runs/files.h"
#include "game/runs.h"
#include "support/recorded.h"

namespace {

namespace fs = std::filesystem;

// The handler's last words land between two of the game's writes, never in
// one; what the game writes after them is dropped, so the file ends there
// and replays whole to its quit.
TEST(WindowsRuns, TheControlHandlerEndsTheRunBesideTheGame) {
  for (int end_at : {1, 90, 400}) {
    SCOPED_TRACE("ended at frame " + std::to_string(end_at));
    const fs::path dir = fs::temp_directory_path() / ("flipside-win-runs-" + std::to_string(end_at));
    fs::remove_all(dir);
    {
      testing_support::KeptGame k(dir.string());
      std::thread handler;
      std::atomic<bool> spoken = false;
      int frames = 0, stop_at = -1;
      k.inner.on_sleep = [&](int) {
        if (++frames == end_at) handler = std::thread([&] {
            con::RunFileSink::LastWords();
            spoken = true;
          });
        // The game plays on beside the handler, and for a while after it,
        // as it does until the system ends it.
        if (stop_at < 0 && spoken) stop_at = frames + 300;
        if (frames == stop_at) throw testing_support::Stop();
      };
      EXPECT_TRUE(k.PlayUntilStopped(9));
      handler.join();
    }
    const std::vector<std::string> runs = con::ListRuns(dir.string());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].ends_with("-normal-quit.run")) << runs[0];
    const con::RunFile run = con::ReadRun(con::ReadSmallFile(runs[0], con::kMaxRunFileBytes).text);
    EXPECT_EQ(run.problem, "");
    const game::ReplayResult r = game::Replay(run);
    EXPECT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.got.outcome, con::RunOutcome::Quit);
    EXPECT_GE(r.got.frames, end_at - 1);
    fs::remove_all(dir);
  }
}

}  // namespace
