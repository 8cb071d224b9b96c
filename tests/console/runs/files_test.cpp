// The folder of kept runs: each game its own file under a name never
// another's, renamed to its outcome at the end; what a signal leaves is a
// whole run ended as quit; the last 100 runs not won are kept, and every won
// one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/os/platform.h"
#include "console/runs/files.h"
#include "game/runs.h"
#include "support/recorded.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Recorded;
using testing_support::TempDir;

// One short recorded run, made once: runs take a while under the sanitizers.
const Recorded& ShortRun() {
  static const Recorded rec = testing_support::RecordRun("Pelican mist", 1, "n", "\r", 2500);
  return rec;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const std::string& p : con::ListRuns(dir.string())) out.push_back(fs::path(p).filename().string());
  return out;
}

TEST(RunFiles, TwoGamesAtOnceEachKeepTheirOwnFile) {
  TempDir dir;
  const Recorded& rec = ShortRun();
  con::RunFileSink a(dir.path.string(), "normal"), b(dir.path.string(), "normal");
  ASSERT_EQ(a.Error(), "");
  ASSERT_EQ(b.Error(), "");
  EXPECT_NE(a.Path(), b.Path());
  // Interleaved as two processes would write them.
  const size_t half = rec.bytes.size() / 2;
  a.Append(rec.bytes.substr(0, half));
  b.Append(rec.bytes.substr(0, half));
  a.Flush();
  b.Flush();
  EXPECT_EQ(Names(dir.path).size(), 2u);
  for (const std::string& n : Names(dir.path)) EXPECT_TRUE(n.ends_with("-normal-unfinished.run")) << n;
  a.Append(rec.bytes.substr(half));
  b.Append(rec.bytes.substr(half));
  a.Close(con::RunOutcome::Quit, "");
  b.Close(con::RunOutcome::Won, "");
  const std::vector<std::string> names = Names(dir.path);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& p : {a.Path(), b.Path()}) {
    std::ifstream in(p, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, rec.bytes) << p;
  }
  EXPECT_TRUE(a.Path().ends_with("-normal-quit.run")) << a.Path();
  EXPECT_TRUE(b.Path().ends_with("-normal-won.run")) << b.Path();
}

// A file that already has the name a run would end under is another's: it
// stays as it is, and the run keeps its unfinished name, whole.
TEST(RunFiles, EndingARunNeverReplacesAnotherFile) {
  const Recorded& rec = ShortRun();
  for (const bool by_last_words : {false, true}) {
    SCOPED_TRACE(by_last_words ? "last words" : "close");
    TempDir dir;
    con::RunFileSink sink(dir.path.string(), "normal");
    ASSERT_EQ(sink.Error(), "");
    const con::RunOutcome outcome = by_last_words ? con::RunOutcome::Quit : con::RunOutcome::Won;
    const fs::path taken = con::OutcomePath(sink.Path(), outcome);
    std::ofstream(taken, std::ios::binary) << "another's";
    sink.Append(rec.bytes);
    if (by_last_words) {
      sink.Prepare("end");
      con::RunFileSink::LastWords();
    } else {
      sink.Close(outcome, "");
    }
    EXPECT_EQ(con::ReadSmallFile(taken.string(), 1 << 20).text, "another's");
    EXPECT_TRUE(sink.Path().ends_with("-normal-unfinished.run")) << sink.Path();
    EXPECT_TRUE(con::ReadSmallFile(sink.Path(), 1 << 20).text == rec.bytes + (by_last_words ? "end" : ""))
        << sink.Path() << " does not hold the run";
  }
}

TEST(RunFiles, WonRunsStayAndTheLast100OthersAreKept) {
  TempDir dir;
  fs::create_directories(dir.path);
  auto touch = [&](const std::string& name) { std::ofstream(dir.path / name) << "x"; };
  for (int k = 0; k < 105; ++k) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "20260101T0000%02d.%03dZ", k / 60, k % 60);
    touch(std::string(stamp) + (k % 2 ? "-normal-quit.run" : "-fragile-unfinished.run"));
  }
  touch("20250101T000000.000Z-normal-won.run");
  touch("20250101T000001.000Z-practice-won.run");
  touch("notes.txt");
  con::PruneRuns(dir.path.string(), 100);
  const std::vector<std::string> names = Names(dir.path);
  ASSERT_EQ(names.size(), 102u);
  EXPECT_EQ(names[0], "20250101T000000.000Z-normal-won.run");
  EXPECT_EQ(names[1], "20250101T000001.000Z-practice-won.run");
  EXPECT_EQ(names[2], "20260101T000000.005Z-normal-quit.run");  // the five oldest went
  EXPECT_TRUE(fs::exists(dir.path / "notes.txt"));
}

// A folder named in letters outside ASCII (a user name, a language's own
// word for "state"): the file is made, found, read back and renamed there.
TEST(RunFiles, AFolderNamedOutsideAsciiKeepsItsRuns) {
  TempDir top;
  const fs::path dir = top.path / fs::path(u8"\u6d4b\u8bd5 \u00e9t\u00e9") / "runs";
  const std::string utf8 = dir.string();
  const Recorded& rec = ShortRun();
  con::RunFileSink sink(utf8, "normal");
  ASSERT_EQ(sink.Error(), "");
  sink.Append(rec.bytes);
  sink.Flush();
  sink.Close(con::RunOutcome::Won, "");
  ASSERT_EQ(sink.Error(), "");
  const std::vector<std::string> runs = con::ListRuns(utf8);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], sink.Path());
  EXPECT_TRUE(runs[0].ends_with("-normal-won.run")) << runs[0];
  EXPECT_EQ(con::ReadSmallFile(runs[0], con::kMaxRunFileBytes).text, rec.bytes);
  con::PruneRuns(utf8, 0);  // won: it stays
  EXPECT_EQ(con::ListRuns(utf8).size(), 1u);
}

// The folder's Windows side is in tests/console/os/windows/platform_test.cpp.
#ifndef _WIN32
TEST(RunFiles, TheFolderFollowsXdgStateHomeOnlyWhenAbsolute) {
  const char* old_xdg = std::getenv("XDG_STATE_HOME");
  const char* old_home = std::getenv("HOME");
  const std::string saved_xdg = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  struct {
    const char* xdg;
    const char* home;
    const char* want;
  } cases[] = {
      {"/s", "/h", "/s/flipside/runs"},
      {"", "/h", "/h/.local/state/flipside/runs"},
      {"rel/state", "/h", "/h/.local/state/flipside/runs"},
      {nullptr, "/h", "/h/.local/state/flipside/runs"},
      {"rel", "rel", ""},
  };
  for (const auto& c : cases) {
    c.xdg ? setenv("XDG_STATE_HOME", c.xdg, 1) : unsetenv("XDG_STATE_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(con::DefaultRunsDir(), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
  old_xdg ? setenv("XDG_STATE_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}
#endif

// A signal ends the game at any moment: what the recorder last prepared ends
// the file as quit, and the run replays to that point.
TEST(RunFiles, ASignalEndsTheRunAsQuitAtAnyMoment) {
  for (int stop_at : {1, 130, 700}) {
    TempDir dir;
    testing_support::KeptGame k(dir.path.string());
    int sleeps = 0;
    k.inner.on_sleep = [&](int) {
      if (++sleeps == stop_at) {
        con::RunFileSink::LastWords();  // as the signal (or control) handler calls it
        throw testing_support::Stop();
      }
    };
    EXPECT_TRUE(k.PlayUntilStopped(9));
    const std::vector<std::string> names = Names(dir.path);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].ends_with("-normal-quit.run")) << names[0];
    const con::RunFile run = con::ReadRun(con::ReadSmallFile((dir.path / names[0]).string(), 1 << 20).text);
    EXPECT_EQ(run.problem, "") << stop_at;
    const game::ReplayResult r = game::Replay(run);
    EXPECT_TRUE(r.ok) << stop_at << ": " << r.problem;
    EXPECT_EQ(r.got.outcome, con::RunOutcome::Quit);
  }
}

// The game may be ended between any two of its steps: the closing bytes
// prepared after each write must end the file there with the frames it holds,
// and so must those prepared between writes, over steps not yet written and
// sleeps still kept back (every 5th of them is tried).
TEST(RunFiles, TheClosingPreparedAfterEachWriteEndsTheFileThere) {
  struct EndsSink : testing_support::MemorySink {
    void Append(std::string_view b) override {
      MemorySink::Append(b);
      wrote = true;
    }
    void Prepare(std::string_view closing) override {
      if (wrote || ++since_write % 5 == 0) ends.push_back(bytes + std::string(closing));
      if (wrote) since_write = 0;
      wrote = false;
    }
    bool wrote = false;
    int since_write = 0;
    std::vector<std::string> ends;
  } sink;
  con::HeadlessBackend inner;
  con::RecordingBackend rec(inner);
  con::Console console(rec);
  auto g = std::make_unique<game::Game>(console);
  game::RunTally tally;
  rec.after_sleep = [&](int ms) { tally.Observe(*g, ms); };
  rec.progress = [&](int sleep_ms) { return tally.QuitAfter(*g, sleep_ms); };
  inner.TypeLine("Pelican mist");
  inner.on_sleep = [&](int) {
    if (tally.frames >= 300) throw testing_support::Stop();
  };
  EXPECT_THROW(g->Main([&] {
    rec.Start({.version = "test", .mode = "normal", .seed = 4}, &sink);
    return 4u;
  }),
               testing_support::Stop);
  ASSERT_GE(sink.ends.size(), 40u);
  for (size_t i = 0; i < sink.ends.size(); ++i) {
    const game::ReplayResult r = game::Replay(con::ReadRun(sink.ends[i]));
    EXPECT_TRUE(r.ok) << "closing " << i << " of those prepared: " << r.problem;
  }
}

}  // namespace
