// Kept runs of this game: recording the run being played, playing a kept
// one again (headless, or on a backend the caller gives), and the ranking of
// the best runs. The commands that print them are the program's
// (game/commands.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/os/platform.h"
#include "console/runs/files.h"
#include "console/runs/format.h"
#include "console/runs/recording.h"
#include "game/game.h"

namespace game {

// Runs of other players' modes are never mixed: the best is per mode.
std::string ModeName(Mode m);
// `name` is one of the modes' names.
bool KnownMode(const std::string& name);
// "reached wave 3 of 8, lost (quit), 4210 frames, 2 deaths".
std::string Describe(const con::RunSummary& s);
// The bytes of a run file; throws std::runtime_error with what is wrong.
std::string RunBytes(const std::string& path);

// How far a run has come, from the rules' state after each sleep.
struct RunTally {
  // `slept_ms`: the sleep just made (a frame's sleep lasts the wave's frame time).
  void Observe(const Game& g, int slept_ms);
  con::RunSummary Summary(con::RunOutcome outcome) const {
    return {outcome, waves, frames, deaths};
  }
  // The run as quit now; `sleep_ms` > 0: after a sleep that long, about to begin.
  con::RunSummary QuitAfter(const Game& g, int sleep_ms) const {
    RunTally t = *this;
    if (sleep_ms > 0) t.Observe(g, sleep_ms);
    return t.Summary(con::RunOutcome::Quit);
  }
  int waves = 0, frames = 0, deaths = 0;
  int last_d = 0;
};

// Records the run played through `inner` into a new file in `dir`.
class RunKeeper {
 public:
  // `lang`: the language the run is shown in, kept in its header.
  RunKeeper(con::Backend& inner, std::string dir, std::string version, bool wide,
            Lang lang = Lang::Zh);
  ~RunKeeper();
  // The backend to build the console on.
  con::Backend& backend() { return rec_; }
  // The game whose run is recorded.
  void Attach(const Game& g) { game_ = &g; }
  // The access code has been typed and the rules take `seed`: the file begins
  // (not for a code that matches no mode).
  void Begin(uint32_t seed);
  // The run has ended; the file gets its end mark and its final name, and
  // the oldest runs not won beyond the last 100 are removed. Once only.
  void End(con::RunOutcome outcome);
  // What to tell the player once the terminal is given back: the result on
  // `out` (null: none), a folder that could not be written on `err`.
  void Report(std::FILE* out, std::FILE* err) const;
  // Path of the file, once ended.
  std::string Path() const { return sink_ ? sink_->Path() : ""; }

  static constexpr int kKeepOthers = 100;

 private:
  con::RecordingBackend rec_;
  std::string dir_, version_;
  bool wide_;
  Lang lang_;
  const Game* game_ = nullptr;
  RunTally tally_;
  std::unique_ptr<con::RunFileSink> sink_;
  bool ended_ = false, failure_said_ = false;
  std::string result_;
  std::string FailureLine() const;
  // Once the file has failed: the line a signal's end leaves on standard error.
  void SayFailureAtEnd();
};

// A replay's end.
struct ReplayResult {
  con::RunSummary got;  // what the replay reached (outcome Won only when the game was won)
  bool ok = false;      // replayed to the outcome the file recorded
  std::string problem;  // else what happened, with where
  bool stopped = false; // the viewer stopped it
};

// The language a run was played in: a file without the field is Chinese;
// nullopt for one this version does not have.
std::optional<Lang> RunLang(const con::RunHeader& h);

// Plays `run` on a fresh game: headless when `view` is null, else presented
// there, paced by `pacer`, with `overlay` drawing on what the viewer sees.
// Its texts are in the language it was played in, or in `shown`; in another
// language than its own its screens cannot match the recorded ones and go
// unchecked.
ReplayResult Replay(const con::RunFile& run, con::Backend* view = nullptr,
                    con::ReplayPacer* pacer = nullptr,
                    std::function<void(con::Screen&, const con::ReplayBackend&)> overlay = {},
                    std::function<void(const Game&, con::RunOutcome)> at_end = {},
                    std::optional<Lang> shown = std::nullopt);

// A kept run and what its end says (or what a replay found, for a run that
// has no end mark).
struct KeptRun {
  std::string path;
  con::RunHeader header;
  con::RunSummary summary;
  // Its start (from its name) and its last write, in ms since 1970 (UTC).
  std::optional<int64_t> started_ms, last_write_ms;
};
// True when `a` ranks before `b`: won first, then more waves; among won runs
// fewer frames, among the others more (the longer survival); then fewer deaths.
bool Better(const con::RunSummary& a, const con::RunSummary& b);
// Every readable run in `dir`, grouped by mode, best first.
std::vector<KeptRun> RankRuns(const std::string& dir);
// The table printed by --runs for the runs kept in `dir`: the folder once,
// then a row of at most 80 columns per run, each named as --replay takes it.
std::string RunsTable(const std::vector<KeptRun>& runs, const std::string& dir);
// What --replay and --verify read for `name`: `name` itself when it is a
// file or has a folder in it, else the kept run in `dir` that it names (its
// whole file name, without ".run", or its start stamp as --runs shows it).
// Only a name listed in `dir` can come of a bare one, so none leads out of it.
std::string KeptRunPath(const std::string& name, const std::string& dir);

}  // namespace game
