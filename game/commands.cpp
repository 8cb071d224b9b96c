// The program's commands for kept runs: --verify, --runs and --replay,
// which print and (for a replay) take over the terminal.
#include "game/commands.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/os/platform.h"
#include "console/runs/files.h"
#include "console/runs/recording.h"
#include "game/runs.h"

namespace game {

// Only `path` is cleaned here. `what` is printed as given, so a caller that puts a path into it
// passes that through ShownPath first, as LoadRun does with the runs folder.
void Complain(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "flipside: %s: %s\n", ShownPath(path).c_str(), what.c_str());
}

std::optional<con::RunFile> LoadRun(const std::string& name, const std::string& version) {
  const std::string dir = con::DefaultRunsDir();
  const std::string path = KeptRunPath(name, dir);
  con::RunFile run;
  try {
    run = con::ReadRun(RunBytes(path));
  } catch (const std::runtime_error& e) {
    // The hint about the runs folder fits only a plain name: "best" gets it, "./best" does not,
    // and neither does any name when there is no runs folder.
    const bool bare = path.find_first_of("/\\:") == std::string::npos && !dir.empty();
    Complain(path, bare ? std::string(e.what()) + ", nor one kept run of that name in " + ShownPath(dir)
                        : e.what());
    return std::nullopt;
  }
  // Only `readable` is tested, not `problem`: a run with a damaged tail still goes on and is
  // replayed as far as it reaches.
  if (!run.readable) {
    Complain(path, run.problem);
    return std::nullopt;
  }
  if (!KnownMode(run.header.mode)) {
    Complain(path, "damaged header (unknown mode)");
    return std::nullopt;
  }
  if (!RunLang(run.header)) {
    Complain(path, "played in a language this version does not have (" + run.header.lang + ")");
    return std::nullopt;
  }
  // Another version is a note, not a refusal; the replay itself decides the exit status.
  if (run.header.version != version)
    Complain(path, "recorded by Flipside " + run.header.version + ", this is " + version +
                       ": replayed and judged as it goes");
  return run;
}

int VerifyCommand(const std::string& path, const std::string& version) {
  const std::optional<con::RunFile> run = LoadRun(path, version);
  if (!run) return 1;
  // With no backend or pacer given, nothing is drawn or waited for. The result goes to standard
  // output even when the replay fails, its problem to standard error.
  const ReplayResult r = Replay(*run);
  std::printf("%s seed %u: %s\n", run->header.mode.c_str(), run->header.seed, Describe(r.got).c_str());
  if (!r.ok) Complain(path, r.problem);
  return r.ok ? 0 : 1;
}

int RunsCommand() {
  const std::string dir = con::DefaultRunsDir();
  const std::vector<KeptRun> runs = RankRuns(dir);
  if (runs.empty()) {
    std::printf("no runs kept yet in %s\n", dir.empty() ? "(no folder)" : ShownPath(dir).c_str());
    return 0;
  }
  std::fputs(RunsTable(runs, dir).c_str(), stdout);
  return 0;
}

namespace {

// Real time for a replay in the terminal, with the viewer's keys: space
// pauses, → and ← change the speed, q stops.
class TerminalPacer : public con::ReplayPacer {
 public:
  TerminalPacer(con::PlayBackend& t, int speed) : t_(t), speed_(speed) {}
  // Sleeps whole milliseconds and carries the fraction over, so high speeds do not drift. 55 ms at
  // x8 is 6.875: it sleeps 6 and keeps 0.875; the next 55 ms make 7.75, so it sleeps 7.
  void Wait(int ms) override {
    owed_ += static_cast<double>(ms) / speed_;
    for (;;) {
      Keys();
      // A pause leaves owed_ alone, so the rest of the wait follows on resuming. Keys are polled
      // again after each sleep, so a pause pressed during the last one still holds here.
      if (paused_) {
        t_.Sleep(50);
        continue;
      }
      const int now = static_cast<int>(owed_);
      if (now <= 0) return;
      owed_ -= now;
      t_.Sleep(now);
    }
  }
  int speed() const { return speed_; }
  bool paused() const { return paused_; }
  con::ReplayBackend* replay = nullptr;

 private:
  void Keys() {
    bool changed = false;
    while (t_.KeyWaiting()) {
      const int k = t_.ReadKey();
      // Wait returns nothing that could end the game, so q leaves by exception from inside the
      // game's own sleep.
      if (k == 'q' || k == 'Q') throw con::ReplayStop(con::ReplayStop::Stopped, 0, "stopped");
      if (k == ' ') {
        paused_ = !paused_;
        changed = true;
      }
    }
    for (con::Key key : {con::Key::Left, con::Key::Right}) {
      const int i = key == con::Key::Left ? 0 : 1;
      const bool held = t_.KeyHeld(key);
      // Only the change from up to down counts, so a key held over many polls makes one step.
      if (held && !was_held_[i]) {
        // Doubling stops at kTopSpeed, but a higher starting speed is kept: 3 goes to 6, then 8,
        // while 64 stays 64. Once halved to 32 it cannot climb back. The lower end is 1, because
        // Wait divides by it.
        speed_ = key == con::Key::Right ? std::min(speed_ * 2, std::max(speed_, kTopSpeed))
                                        : std::max(speed_ / 2, 1);
        changed = true;
      }
      was_held_[i] = held;
    }
    // During a pause the game presents nothing new, so the bar would keep its old text without
    // this. `replay` is null until the overlay has run once.
    if (changed && replay) replay->Refresh();
  }
  static constexpr int kTopSpeed = 8;
  con::PlayBackend& t_;
  int speed_;
  double owed_ = 0;
  bool paused_ = false;
  bool was_held_[2] = {};
};

}  // namespace

// The demo's word on how to play for real: on the page, its New game button
// and the codes listed below the field.
#ifdef __EMSCRIPTEN__
constexpr const char* kHowToPlay = "New game (codes below)";
#else
// With x64, 100% and "paused" the demo's bar takes 57 of its 59 columns; a text more than two
// characters longer loses its end.
constexpr const char* kHowToPlay = "run flipside (codes: -h)";
#endif

int ReplayCommand(const std::string& path, con::TerminalOptions::Ambiguous forced, int speed,
                  const std::string& version, bool demo, std::optional<Lang> lang) {
  const std::optional<con::RunFile> run = LoadRun(path, version);
  if (!run) return 1;
  // The demo is shown in the player's language without a word about it.
  if (lang && lang != RunLang(run->header) && !demo)
    Complain(path, "played in " + run->header.lang + ", shown in " + std::string(LangName(*lang)) +
                       ": its screens are not checked");
  // Measure here takes the width noted in the run's header, not that of the viewer's terminal.
  const auto ambiguous = forced != con::TerminalOptions::Ambiguous::Measure ? forced
                         : run->header.wide ? con::TerminalOptions::Ambiguous::Wide
                                            : con::TerminalOptions::Ambiguous::Narrow;
  ReplayResult r;
  {
    // The enclosing block destroys the backend before the result is printed, so those lines do not
    // land in the middle of the replay's screen.
    const auto terminal_owner = con::OpenPlayBackend(con::TerminalOptions{.ambiguous = ambiguous});
    con::PlayBackend& terminal = *terminal_owner;
    TerminalPacer pacer(terminal, speed);
    auto overlay = [&](con::Screen& s, const con::ReplayBackend& b) {
      // The backend is first seen here, as the overlay's argument; the pacer needs it for Refresh.
      if (!pacer.replay) pacer.replay = const_cast<con::ReplayBackend*>(&b);
      const int percent = b.Total() ? b.Taken() * 100 / b.Total() : 100;
      char text[64];
      if (demo)
        std::snprintf(text, sizeof text, " DEMO x%d %3d%% %s | to play: %s", pacer.speed(), percent,
                      pacer.paused() ? "paused" : "q stop", kHowToPlay);
      else
        std::snprintf(text, sizeof text, " REPLAY %s x%d %3d%%  space pause  <- -> speed  q stop",
                      pacer.paused() ? "paused" : "      ", pacer.speed(), percent);
      s.MoveTo(con::kLines - 1, 0);
      s.SetAttr(0x70);
      std::string line = text;
      line.resize(con::kCols, ' ');
      line.resize(con::kCols - 1);  // the last cell would wrap the cursor off the grid
      s.Write(line);
    };
    // The last screen stays in view, where the run ended or the replay stopped.
    r = Replay(*run, &terminal, &pacer, overlay,
               [&](const Game& g, con::RunOutcome) { terminal.Leave(&g.con.screen()); }, lang);
  }
  // Tested before `ok`: a viewer who quits early has not found a bad run, so the status is 0.
  if (r.stopped) {
    std::printf("replay of %s seed %u %s\n", run->header.mode.c_str(), run->header.seed, r.problem.c_str());
    return 0;
  }
  std::printf("replay of %s seed %u: %s\n", run->header.mode.c_str(), run->header.seed,
              Describe(r.got).c_str());
  if (!r.ok) Complain(path, r.problem);
  return r.ok ? 0 : 1;
}

}  // namespace game
