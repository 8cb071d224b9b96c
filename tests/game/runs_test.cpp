// Kept runs: a run recorded headless replays screen for screen; a file cut or
// changed says so; the keeper tells the player what it kept; the best come
// first. (The run files themselves: tests/console/runs/files_test.cpp.)
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <functional>
#include <random>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/runs/files.h"
#include "console/os/platform.h"
#include "game/runs.h"
#include "support/recorded.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::HashingBackend;
using testing_support::Recorded;
using testing_support::RecordRun;

struct Case {
  const char* mode;
  const char* code;
  uint32_t seed;
  const char* talents;  // at every talent offer, in turn
  const char* answers;  // at every other prompt, in turn
  int frame_cap;        // quit there when not won before
};

// Every mode; the practice and custom answers change talents and hit points
// at every wave start; fragile runs lose wave after wave.
const Case kCases[] = {
    {"normal", "Pelican mist", 1, "n", "\r", 2500},
    {"normal", "hold on 3", 2, "y", "\r", 2500},
    {"immortal", "Elk Rope at Sun", 3, "y", "\r", 20000},
    {"practice", "Bluntwater deck", 4, "yn", "\r", 20000},
    {"custom", "Pass us thermodynamic spectacles", 5, "ny", "4\r3000\r2\r9000\r", 6000},
    {"fragile", "Frost bowls", 6, "n", "\r", 1500},
};

std::string Show(const con::RunSummary& s) {
  return std::string(con::OutcomeName(s.outcome)) + " waves " + std::to_string(s.waves) +
         " frames " + std::to_string(s.frames) + " deaths " + std::to_string(s.deaths);
}

// The replay of `run`, with every screen it presented hashed.
struct Replayed {
  game::ReplayResult result;
  std::vector<uint32_t> hashes;
};
Replayed Play(const con::RunFile& run) {
  HashingBackend view;
  Replayed r{game::Replay(run, &view), {}};
  r.hashes = std::move(view.hashes);
  return r;
}

// A recording per case, made once: whole runs take a while under the sanitizers.
const std::vector<Recorded>& Recordings() {
  static const std::vector<Recorded> all = [] {
    std::vector<Recorded> v;
    for (const Case& c : kCases) v.push_back(RecordRun(c.code, c.seed, c.talents, c.answers, c.frame_cap));
    return v;
  }();
  return all;
}

TEST(RunRoundTrip, EveryModeReplaysScreenForScreen) {
  bool won = false, lost_and_retried = false;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const Case& c = kCases[i];
    const Recorded& rec = Recordings()[i];
    SCOPED_TRACE(std::string(c.mode) + " seed " + std::to_string(c.seed));
    const con::RunFile run = con::ReadRun(rec.bytes);
    ASSERT_EQ(run.problem, "");
    EXPECT_EQ(run.header.mode, c.mode);
    EXPECT_EQ(run.header.seed, c.seed);
    const Replayed r = Play(run);
    EXPECT_TRUE(r.result.ok) << r.result.problem;
    EXPECT_EQ(Show(r.result.got), Show(rec.summary));
    // Every screen the player saw, in order, from the code prompt on. A run
    // quit in the middle of a frame has that frame's screen shown, but not
    // all of its answers given: the replay stops before it.
    std::vector<uint32_t> want = rec.hashes;
    if (rec.summary.outcome == con::RunOutcome::Quit && want.size() == r.hashes.size() + 1)
      want.pop_back();
    size_t same = 0;
    while (same < r.hashes.size() && same < want.size() && r.hashes[same] == want[same]) ++same;
    EXPECT_EQ(same, want.size()) << "the first screen that differs, of " << r.hashes.size();
    EXPECT_EQ(r.hashes.size(), want.size());
    won = won || rec.summary.outcome == con::RunOutcome::Won;
    lost_and_retried = lost_and_retried || rec.summary.deaths > 0;
    std::cout << c.mode << " seed " << c.seed << ": " << Show(rec.summary) << ", "
              << rec.bytes.size() << " bytes\n";
  }
  EXPECT_TRUE(won);
  EXPECT_TRUE(lost_and_retried);
}

// Ctrl+C (or any end by signal) in the middle of play, in the pause, at the
// talent offer, or the terminal hanging up in play: the replay of the file
// left ends on the screen the player last saw, and --verify agrees with it.
TEST(RunRoundTrip, AQuitRunReplaysToTheLastScreenSeen) {
  enum How { SignalInSleep, SignalInPause, SignalAtOffer, HangUpInSleep };
  struct Quit {
    uint32_t seed;
    How how;
    int at;  // the sleep (SignalInSleep, HangUpInSleep) or the wait it comes in
  };
  const Quit kQuits[] = {{107, SignalInSleep, 400},  {110, SignalInSleep, 1337}, {114, SignalInSleep, 2900},
                         {107, HangUpInSleep, 777},  {110, SignalInPause, 1},    {2, SignalAtOffer, 1}};
  for (const Quit& q : kQuits) {
    SCOPED_TRACE("seed " + std::to_string(q.seed) + ", case " + std::to_string(q.how) + " at " +
                 std::to_string(q.at));
    // The file as a signal leaves it: what was written, then what was prepared.
    struct EndSink : testing_support::MemorySink {
      void Prepare(std::string_view closing) override { prepared = closing; }
      std::string prepared;
    } sink;
    struct Player : testing_support::AnsweringBackend {
      std::function<void(bool offer)> on_wait;
      int ReadKey() override {
        if (!KeyWaiting() && on_wait) on_wait(offer);
        return AnsweringBackend::ReadKey();
      }
      void WaitAnyKey() override {
        if (on_wait) on_wait(false);
        AnsweringBackend::WaitAnyKey();
      }
    } inner;
    inner.talents = "y";
    testing_support::HashingTee seen(inner);
    con::RecordingBackend rec(seen);
    con::Console console(rec);
    auto g = std::make_unique<game::Game>(console);
    game::RunTally tally;
    rec.after_sleep = [&](int ms) { tally.Observe(*g, ms); };
    rec.progress = [&](int sleep_ms) { return tally.QuitAfter(*g, sleep_ms); };
    std::string file;
    auto signal = [&] {
      file = sink.bytes + sink.prepared;
      throw testing_support::Stop();
    };
    std::mt19937 keys(q.seed);
    int sleeps = 0, waits = 0;
    inner.on_sleep = [&](int) {
      const auto r = keys();
      const auto key = static_cast<con::Key>(r % 4);
      if (r % 7 == 0) inner.Hold(key);
      if (r % 5 == 0) inner.Release(key);
      if (q.how == SignalInPause && sleeps == 300) inner.Type(' ', inner.Now());
      if (++sleeps == q.at && q.how == SignalInSleep) signal();
      if (sleeps == q.at && q.how == HangUpInSleep) throw testing_support::Stop();
      if (sleeps > 60000) throw std::runtime_error("the moment never came");
    };
    inner.on_wait = [&](bool offer) {
      if (!rec.Started()) return;
      if ((q.how == SignalInPause && !offer) || (q.how == SignalAtOffer && offer))
        if (++waits == q.at) signal();
    };
    inner.TypeLine("hold on 3");
    try {
      g->Main([&] {
        rec.Start({.version = "test", .mode = "normal", .seed = q.seed}, &sink);
        return q.seed;
      });
      FAIL() << "the game ended before the moment came";
    } catch (const testing_support::Stop&) {
    }
    if (q.how == HangUpInSleep) {  // the game's own end, after the wait threw
      rec.Finish(tally.Summary(con::RunOutcome::Quit));
      file = sink.bytes;
    }
    const Replayed r = Play(con::ReadRun(file));
    EXPECT_TRUE(r.result.ok) << r.result.problem;
    ASSERT_FALSE(r.hashes.empty());
    EXPECT_EQ(r.hashes.back(), seen.hashes.back())
        << "the replay ends on its screen " << r.hashes.size() << ", the player last saw screen "
        << seen.hashes.size();
  }
}

// The whole winning run that the end-to-end test plays back fast in the
// terminal. Any change to the rules makes it diverge: this says so at once,
// and FLIPSIDE_WRITE_WIN_RUN=1 makes it anew from the immortal case above.
TEST(RunRoundTrip, TheCheckedInWinningRunStillWins) {
  const std::string path = std::string(FLIPSIDE_TESTS_DIR) + "/e2e/data/immortal_win.run";
  if (const char* write = std::getenv("FLIPSIDE_WRITE_WIN_RUN"); write && *write == '1') {
    const Recorded rec = RecordRun("Elk Rope at Sun", 3, "y", "\r", 20000, "0.1.0");
    std::ofstream(path, std::ios::binary) << rec.bytes;
  }
  const con::RunFile run = con::ReadRun(con::ReadSmallFile(path, con::kMaxRunFileBytes).text);
  ASSERT_EQ(run.problem, "") << path;
  const game::ReplayResult r = game::Replay(run);
  EXPECT_TRUE(r.ok) << r.problem
                    << "\nThe rules changed: make the file anew with FLIPSIDE_WRITE_WIN_RUN=1 "
                       "flipside_tests --gtest_filter=RunRoundTrip.TheCheckedInWinningRunStillWins";
  EXPECT_EQ(r.got.outcome, con::RunOutcome::Won);
}

TEST(RunRoundTrip, AWholeWinningRunFitsIn32KB) {
  for (size_t i = 0; i < std::size(kCases); ++i)
    if (Recordings()[i].summary.outcome == con::RunOutcome::Won) {
      EXPECT_EQ(Recordings()[i].summary.waves, 8);
      EXPECT_LE(Recordings()[i].bytes.size(), 32u * 1024) << kCases[i].mode;
    }
}

// One frame's answer dropped: the replay must notice, at the latest at the
// next screen check, and must not claim the recorded outcome.
TEST(RunRoundTrip, ADroppedAnswerIsCaught) {
  const Recorded& rec = Recordings()[0];
  con::RunFile run = con::ReadRun(rec.bytes);
  size_t drop = 0;
  for (size_t k = run.steps.size() / 3; k < run.steps.size(); ++k)
    if (run.steps[k].kind == con::RunStep::Sleep && run.steps[k].state != 0) {
      drop = k;
      break;
    }
  ASSERT_NE(drop, 0u);
  run.steps.erase(run.steps.begin() + static_cast<long>(drop));
  const Replayed r = Play(run);
  EXPECT_FALSE(r.result.ok);
  EXPECT_NE(r.result.problem.find("diverged"), std::string::npos) << r.result.problem;
  EXPECT_FALSE(r.hashes == rec.hashes);
}

// A run cut at every 1 KB replays up to the cut, the same screens as far as
// it goes, and then says where and why it stopped.
TEST(RunRoundTrip, ACutFileReplaysToTheCut) {
  const Recorded& rec = Recordings()[4];  // the custom run
  ASSERT_GT(rec.bytes.size(), 2048u);
  for (size_t cut = 1024; cut < rec.bytes.size(); cut += 1024) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const con::RunFile run = con::ReadRun(std::string_view(rec.bytes).substr(0, cut));
    ASSERT_TRUE(run.readable);
    EXPECT_FALSE(run.ended);
    EXPECT_NE(run.problem.find("cut short"), std::string::npos) << run.problem;
    const Replayed r = Play(run);
    EXPECT_FALSE(r.result.ok);
    EXPECT_NE(r.result.problem.find("replayed up to frame"), std::string::npos) << r.result.problem;
    ASSERT_LE(r.hashes.size(), rec.hashes.size());
    EXPECT_TRUE(std::equal(r.hashes.begin(), r.hashes.end(), rec.hashes.begin()));
    EXPECT_GT(r.result.got.frames, 0);
  }
}

// Another game version: the same file replays as long as the rules agree.
TEST(RunRoundTrip, AnotherVersionIsJudgedAsItGoes) {
  const Recorded& rec = Recordings()[0];
  con::RunFile run = con::ReadRun(rec.bytes);
  run.header.version = "0.0.1";
  EXPECT_TRUE(game::Replay(run).ok);
  run.header.seed += 1;  // as if the rules had changed: other monsters, other screens
  const game::ReplayResult r = game::Replay(run);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.problem.find("diverged at frame"), std::string::npos) << r.problem;
}

// Plays "Pelican mist" for `frames` frames into `dir` and quits; returns
// what the keeper tells the player.
std::string QuitAfter(const fs::path& dir, int frames) {
  testing_support::KeptGame k(dir.string());
  int sleeps = 0;
  k.inner.on_sleep = [&](int) {
    if (++sleeps >= frames) throw testing_support::Stop();  // in the last sleep, which counts
  };
  k.PlayUntilStopped(3);
  k.keeper.End(con::RunOutcome::Quit);
  std::FILE* out = std::tmpfile();
  k.keeper.Report(out, stderr);
  std::string s(4096, '\0');
  std::rewind(out);
  s.resize(std::fread(s.data(), 1, s.size(), out));
  std::fclose(out);
  return s;
}

TEST(RunFiles, TheResultLineSaysWhenARunIsANewBest) {
  TempDir dir;
  const std::string first = QuitAfter(dir.path, 300);
  EXPECT_TRUE(first.starts_with("normal: reached wave 1 of 8, lost (quit), 300 frames, 0 deaths; kept in "))
      << first;
  EXPECT_EQ(first.find("new best"), std::string::npos) << first;  // nothing to beat yet
  // Lost in the same wave, the longer survival is the better run.
  const std::string better = QuitAfter(dir.path, 400);
  EXPECT_NE(better.find(" — new best in normal\n"), std::string::npos) << better;
  EXPECT_EQ(QuitAfter(dir.path, 200).find("new best"), std::string::npos);
  EXPECT_EQ(QuitAfter(dir.path, 400).find("new best"), std::string::npos);  // a tie
}

// A folder that cannot be written: the game plays on, one line at the end.
TEST(RunFiles, AFolderThatCannotBeWrittenCostsOneLine) {
  TempDir dir;
  fs::create_directories(dir.path);
  std::ofstream(dir.path / "file") << "x";
  testing_support::KeptGame k((dir.path / "file" / "runs").string());
  int frames = 0;
  k.inner.on_sleep = [&](int) {
    if (++frames == 200) throw testing_support::Stop();
  };
  EXPECT_TRUE(k.PlayUntilStopped(7));
  k.keeper.End(con::RunOutcome::Quit);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  k.keeper.Report(out, err);
  auto text = [](std::FILE* f) {
    std::string s(4096, '\0');
    std::rewind(f);
    s.resize(std::fread(s.data(), 1, s.size(), f));
    std::fclose(f);
    return s;
  };
  EXPECT_EQ(text(out), "");
  const std::string e = text(err);
  EXPECT_TRUE(e.starts_with("flipside: runs are not kept: ")) << e;
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1);
}

// ---- the best runs ----

// Won first, then more waves; a win the quicker, a loss the longer it held
// out (a quit after 663 frames above one after 382 in the same wave); then
// fewer deaths.
TEST(BestRuns, WonFirstThenWavesThenTheQuickerWinOrTheLongerSurvival) {
  using con::RunOutcome;
  const con::RunSummary in_order[] = {
      {RunOutcome::Won, 8, 9000, 0},         {RunOutcome::Won, 8, 9000, 3},  {RunOutcome::Won, 8, 9500, 0},
      {RunOutcome::Unfinished, 6, 5000, 0},  {RunOutcome::Quit, 6, 4000, 0}, {RunOutcome::Quit, 6, 4000, 9},
      {RunOutcome::Quit, 2, 663, 0},         {RunOutcome::Quit, 2, 382, 0},
  };
  for (size_t i = 0; i < std::size(in_order); ++i)
    for (size_t j = 0; j < std::size(in_order); ++j)
      EXPECT_EQ(game::Better(in_order[i], in_order[j]), i < j) << i << " " << j;
}

TEST(BestRuns, TheTableListsKeptRunsBestFirstPerMode) {
  TempDir dir;
  fs::create_directories(dir.path);
  // Written as the game names them; the immortal run won, the others were quit.
  const std::pair<const char*, size_t> files[] = {
      {"20260101T000000.000Z-normal-quit.run", 0},
      {"20260101T000001.000Z-immortal-won.run", 2},
      {"20260101T000002.000Z-normal-quit.run", 1},
      {"20260101T000003.000Z-fragile-quit.run", 5},
  };
  for (const auto& [name, i] : files) std::ofstream(dir.path / name, std::ios::binary) << Recordings()[i].bytes;
  // A run cut short (killed) is judged by playing it.
  const std::string& cut = Recordings()[5].bytes;
  std::ofstream(dir.path / "20260101T000004.000Z-fragile-unfinished.run", std::ios::binary)
      << cut.substr(0, cut.size() / 2);
  const std::vector<game::KeptRun> runs = game::RankRuns(dir.path.string());
  ASSERT_EQ(runs.size(), 5u);
  std::vector<std::string> modes;
  for (const auto& r : runs) modes.push_back(r.header.mode);
  EXPECT_EQ(modes, (std::vector<std::string>{"immortal", "fragile", "fragile", "normal", "normal"}));
  EXPECT_EQ(runs[0].summary.outcome, con::RunOutcome::Won);
  for (size_t k = 1; k < runs.size(); ++k)
    if (runs[k].header.mode == runs[k - 1].header.mode) {
      EXPECT_FALSE(game::Better(runs[k].summary, runs[k - 1].summary)) << k;
    }
  const std::string table = game::RunsTable(runs, dir.path.string());
  // The folder once, alone on the first line; a header; a row per run best
  // first; a last line on how to play one again. No other line wraps in 80
  // columns.
  std::vector<std::string> lines;
  for (size_t at = 0, nl; (nl = table.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(table.substr(at, nl - at));
  ASSERT_EQ(lines.size(), runs.size() + 3) << table;
  EXPECT_EQ(lines[0], "Kept runs in " + dir.path.string());
  EXPECT_EQ(table.find(dir.path.string(), lines[0].size()), std::string::npos) << "the folder twice:\n" << table;
  EXPECT_TRUE(lines[1].starts_with("mode     result    waves    time deaths started          run")) << lines[1];
  for (size_t k = 1; k < lines.size(); ++k) EXPECT_LE(lines[k].size(), 80u) << lines[k];
  EXPECT_EQ(lines.back(), "Best first per mode; flipside --replay RUN plays one again.");
  for (size_t k = 0; k < runs.size(); ++k) {
    const std::string& row = lines[k + 2];
    EXPECT_TRUE(row.starts_with(runs[k].header.mode + " ")) << row;
    // Its last word names the run for --replay.
    const std::string name = row.substr(row.rfind(' ') + 1);
    EXPECT_EQ(game::KeptRunPath(name, dir.path.string()), runs[k].path) << row;
  }
  EXPECT_TRUE(lines[2].starts_with("immortal won         8/8 ")) << lines[2];
  EXPECT_NE(table.find(" cut short "), std::string::npos) << table;
}

// The time column: from the start in the name to the last write; the start
// in local time.
TEST(BestRuns, TheTableShowsHowLongARunLastedAndWhenItStarted) {
  using con::RunOutcome;
  const int64_t start = *con::StampMs("20261215T135000.123Z");
  EXPECT_EQ(start, 1797342600123);
  struct Case {
    std::optional<int64_t> last_write;
    std::string time;
  } cases[] = {
      {start + 341'500, "5:41"},       {start + 5'999'999, "99:59"}, {start + 6'000'000, "1:40:00"},
      {start + 400 * 3'600'000LL, ">99h"}, {start - 5, "-"},            {std::nullopt, "-"},
  };
  for (const Case& c : cases) {
    con::RunHeader header;
    header.mode = "normal";
    const game::KeptRun run{"/r/20261215T135000.123Z-normal-quit.run", header,
                            {RunOutcome::Quit, 3, 2000, 12}, start, c.last_write};
    const std::string table = game::RunsTable({run}, "/r");
    const size_t at = table.find("\nnormal") + 1;
    const std::string row = table.substr(at, table.find('\n', at) + 1 - at);
    char want[128];
    std::snprintf(want, sizeof want, "normal   quit        3/8 %7s     12 ", c.time.c_str());
    EXPECT_TRUE(row.starts_with(want)) << row;
    // "YYYY-MM-DD HH:MM", then the stamp.
    const std::string when = row.substr(std::strlen(want), 16);
    EXPECT_TRUE(when.starts_with("2026-12-1") && when[10] == ' ' && when[13] == ':') << row;
    EXPECT_EQ(row.substr(std::strlen(want) + 17), "20261215T135000.123Z\n") << row;
  }
  EXPECT_EQ(con::StampMs("20261215T135000.123Z.1"), start);  // two games in one millisecond
  for (const char* bad : {"20261215T135000.123", "20261315T135000.123Z", "2026121xT135000.123Z", "x"})
    EXPECT_EQ(con::StampMs(bad), std::nullopt) << bad;
}

// A run is named to --replay and --verify as --runs shows it: a bare name is
// looked for among the kept runs only, as a whole file name, without ".run"
// or as its stamp; anything with a folder in it is a path.
TEST(BestRuns, ABareNameIsAKeptRunsNameAndLeadsNowhereElse) {
  TempDir dir;
  fs::create_directories(dir.path / "sub");
  const std::string d = dir.path.string();
  for (const char* name : {"20260101T000000.000Z-normal-quit.run", "20260101T000000.000Z.1-normal-won.run",
                           "20260102T000000.000Z-normal-quit.run", "20260102T000000.000Z-normal-unfinished.run",
                           "sub/20260103T000000.000Z-normal-won.run", "notes.txt"})
    std::ofstream(dir.path / name) << "x";
  const std::string a = (dir.path / "20260101T000000.000Z-normal-quit.run").string();
  const std::string b = (dir.path / "20260101T000000.000Z.1-normal-won.run").string();
  const struct {
    std::string name, want;
  } cases[] = {
      {"20260101T000000.000Z", a},
      {"20260101T000000.000Z.1", b},
      {"20260101T000000.000Z-normal-quit", a},
      {"20260101T000000.000Z-normal-quit.run", a},
      {"20260102T000000.000Z", "20260102T000000.000Z"},  // two files: none chosen
      {"20260103T000000.000Z", "20260103T000000.000Z"},  // not in the folder itself
      {"notes.txt", "notes.txt"},                        // no run's name
      {"sub", "sub"},
      {"..", ".."},
      {"../20260101T000000.000Z", "../20260101T000000.000Z"},  // a path, taken as given
      {d + "/x.run", d + "/x.run"},
      {"2026", "2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(game::KeptRunPath(c.name, d), c.want) << c.name;
  EXPECT_EQ(game::KeptRunPath("20260101T000000.000Z", ""), "20260101T000000.000Z");  // no folder
}

}  // namespace
