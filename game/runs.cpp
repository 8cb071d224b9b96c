#include "game/runs.h"

#include "console/os/platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>

#include "console/console.h"

namespace game {

namespace {

// The order here is also the order of the modes in the ranking, whose loop runs over exactly these
// five entries.
constexpr Mode kModes[] = {Mode::Practice, Mode::Immortal, Mode::Custom, Mode::Fragile, Mode::Normal};

// In a replay each mode is chosen by its own name: the code the player typed
// was never kept.
Codes ReplayCodes() {
  Codes c;
  c.practice = {ModeName(Mode::Practice)};
  c.immortal = {ModeName(Mode::Immortal)};
  c.custom = {ModeName(Mode::Custom)};
  c.fragile = {ModeName(Mode::Fragile)};
  c.normal = {ModeName(Mode::Normal)};
  return c;
}

}  // namespace

// Mode::None is not in the list, so a header that says "none" is refused like any unknown word.
bool KnownMode(const std::string& name) {
  for (Mode m : kModes)
    if (ModeName(m) == name) return true;
  return false;
}

// Quit and cut-short runs count as lost and get a suffix, as in "reached wave 3 of 8, lost (quit),
// 4000 frames, 2 deaths".
std::string Describe(const con::RunSummary& s) {
  std::string result = s.outcome == con::RunOutcome::Won ? "won" : "lost";
  if (s.outcome == con::RunOutcome::Quit) result += " (quit)";
  if (s.outcome == con::RunOutcome::Unfinished) result += " (cut short)";
  return "reached wave " + std::to_string(s.waves) + " of 8, " + result + ", " +
         std::to_string(s.frames) + " frames, " + std::to_string(s.deaths) + " deaths";
}

// The bytes of a run file; throws std::runtime_error with what is wrong.
std::string RunBytes(const std::string& path) {
  con::SmallFile f = con::ReadSmallFile(path, con::kMaxRunFileBytes);
  // The move is needed to avoid a copy: a member of a local is not moved by a plain return.
  if (f.status == con::SmallFile::Status::Read) return std::move(f.text);
  throw std::runtime_error(f.status == con::SmallFile::Status::Missing ? "no such file" : f.what);
}

namespace {
// The name of a file that ListRuns found in `dir`.
std::string FileName(const std::string& path, const std::string& dir) { return path.substr(dir.size() + 1); }
}  // namespace

// These names are stored in run headers and serve as the codes of a replay, so renaming one makes
// KnownMode refuse the files kept under the old name.
std::string ModeName(Mode m) {
  switch (m) {
    case Mode::Practice:
      return "practice";
    case Mode::Immortal:
      return "immortal";
    case Mode::Custom:
      return "custom";
    case Mode::Fragile:
      return "fragile";
    case Mode::Normal:
      return "normal";
    case Mode::None:
      break;
  }
  return "none";
}

void RunTally::Observe(const Game& g, int slept_ms) {
  // A frame ends in one sleep of its wave's frame time; no other sleep of the
  // rules (flashes, pauses, wave ends) lasts as long as the frame of its wave.
  if (slept_ms == g.FrameTime()) ++frames;
  // A change of D counts as a death unless it goes back to 0: the sequence 0, 1, 2, 0, 1 gives
  // three deaths.
  if (g.D != last_d && g.D > 0) ++deaths;
  last_d = g.D;
  // Win counts from 0, so the first wave is reported as 1; the maximum keeps the furthest wave
  // reached.
  waves = std::max(waves, g.Win + 1);
}

// ---- recording ----

RunKeeper::RunKeeper(con::Backend& inner, std::string dir, std::string version, bool wide, Lang lang)
    : rec_(inner), dir_(std::move(dir)), version_(std::move(version)), wide_(wide), lang_(lang) {
  rec_.after_sleep = [this](int ms) {
    if (game_) tally_.Observe(*game_, ms);
  };
  rec_.progress = [this](int sleep_ms) {
    SayFailureAtEnd();
    return game_ ? tally_.QuitAfter(*game_, sleep_ms) : tally_.Summary(con::RunOutcome::Quit);
  };
  rec_.clock = [] {
    using namespace std::chrono;
    return static_cast<int64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
}

RunKeeper::~RunKeeper() = default;

void RunKeeper::Begin(uint32_t seed) {
  const Mode mode = game_->codes.Match(game_->code);
  if (mode == Mode::None) return;
  sink_ = std::make_unique<con::RunFileSink>(dir_, ModeName(mode));
  rec_.Start({.version = version_,
              .mode = ModeName(mode),
              .seed = seed,
              .wide = wide_,
              .lang = std::string(LangName(lang_))},
             sink_.get());
  SayFailureAtEnd();
}

std::string RunKeeper::FailureLine() const {
  return "flipside: runs are not kept: " + ShownPath(sink_->Error()) + "\n";
}

void RunKeeper::SayFailureAtEnd() {
  if (failure_said_ || !sink_ || sink_->Error().empty()) return;
  failure_said_ = true;
  // A signal that ends the game says it too, once the terminal is back.
  con::SetEndLine(FailureLine());
}

void RunKeeper::End(con::RunOutcome outcome) {
  // The first outcome stands: later calls do nothing, and neither does a call for a run that was
  // never started.
  if (ended_ || !rec_.Started()) return;
  ended_ = true;
  const con::RunSummary s = tally_.Summary(outcome);
  rec_.Finish(s);
  // After a failed write nothing is pruned and result_ stays empty, which leaves Report with the
  // error to print.
  if (!sink_->Error().empty()) return;
  con::PruneRuns(dir_, kKeepOthers);
  result_ = ModeName(game_->codes.Match(game_->code)) + ": " + Describe(s) + "; kept in " +
            ShownPath(sink_->Path());

  // The first of its mode is the best; a tie with an older run is no new best,
  // and neither is the first run of a mode.
  const std::string mode = ModeName(game_->codes.Match(game_->code));
  // RankRuns puts the best run of each mode first, so it is enough to see whether the first entry
  // of this mode is the file just written; of_mode tells whether it had any rival.
  int of_mode = 0;
  bool first = false;
  for (const KeptRun& r : RankRuns(dir_))
    if (r.header.mode == mode) {
      if (of_mode == 0) first = r.path == sink_->Path();
      ++of_mode;
    }
  if (first && of_mode > 1) result_ += " — new best in " + mode;
}

void RunKeeper::Report(std::FILE* out, std::FILE* err) const {
  if (sink_ && !sink_->Error().empty())
    std::fputs(FailureLine().c_str(), err);
  else if (out && !result_.empty())
    std::fprintf(out, "%s\n", result_.c_str());
}

// ---- replay ----

std::optional<Lang> RunLang(const con::RunHeader& h) { return ParseLang(h.lang); }

ReplayResult Replay(const con::RunFile& run, con::Backend* view, con::ReplayPacer* pacer,
                    std::function<void(con::Screen&, const con::ReplayBackend&)> overlay,
                    std::function<void(const Game&, con::RunOutcome)> at_end,
                    std::optional<Lang> shown) {
  con::ReplayBackend backend(run, run.header.mode, view, pacer);
  con::Console console(backend);
  auto g = std::make_unique<Game>(console, ReplayCodes());
  const std::optional<Lang> own = RunLang(run.header);
  const Lang lang = shown ? *shown : own.value_or(Lang::Zh);
  g->texts = &TextsIn(lang);
  backend.check_screens = own == lang;
  RunTally tally;
  backend.after_sleep = [&](int ms) { tally.Observe(*g, ms); };
  if (overlay) backend.overlay = [&](con::Screen& s) { overlay(s, backend); };
  ReplayResult r;
  auto where = [&] {
    return "frame " + std::to_string(tally.frames) + " (wave " + std::to_string(tally.waves) +
           ", step " + std::to_string(backend.Taken()) + " of " + std::to_string(backend.Total()) + ")";
  };
  con::RunOutcome reached = con::RunOutcome::Unfinished;
  try {
    if (g->Main([&run] { return run.header.seed; }) == RunEnd::Win) reached = con::RunOutcome::Won;
    if (!backend.Done()) r.problem = "diverged at " + where() + ": the game was won, the run goes on";
  } catch (const con::ReplayStop& stop) {
    switch (stop.why) {
      case con::ReplayStop::Quit:
        reached = con::RunOutcome::Quit;
        break;
      case con::ReplayStop::Stopped:
        r.problem = "stopped at " + where();
        r.stopped = true;
        break;
      case con::ReplayStop::CutShort:
        r.problem = run.problem + "; replayed up to " + where();
        break;
      case con::ReplayStop::Diverged:
        r.problem = "diverged at " + where() + ": " + stop.what();
        break;
    }
  }
  r.got = tally.Summary(reached);
  if (at_end) at_end(*g, reached);
  if (!r.problem.empty()) return r;
  // Cut short, or damaged after its end.
  if (!run.problem.empty()) {
    r.problem = run.problem;
    return r;
  }
  const con::RunSummary& want = run.summary;
  if (want.outcome != r.got.outcome || want.waves != r.got.waves || want.frames != r.got.frames ||
      want.deaths != r.got.deaths) {
    r.problem = "diverged: the file says " + Describe(want) + ", the replay " + Describe(r.got);
    return r;
  }
  r.ok = true;
  return r;
}

// ---- the table ----

bool Better(const con::RunSummary& a, const con::RunSummary& b) {
  const bool aw = a.outcome == con::RunOutcome::Won, bw = b.outcome == con::RunOutcome::Won;
  if (aw != bw) return aw;
  if (a.waves != b.waves) return a.waves > b.waves;
  // A win is the better the quicker it came; a run that was lost, the longer
  // it held out in its last wave.
  if (a.frames != b.frames) return aw ? a.frames < b.frames : a.frames > b.frames;
  return a.deaths < b.deaths;
}

std::vector<KeptRun> RankRuns(const std::string& dir) {
  std::vector<KeptRun> runs;
  for (const std::string& path : con::ListRuns(dir)) {
    con::RunFile run;
    try {
      run = con::ReadRun(RunBytes(path));
    } catch (const std::runtime_error&) {
      continue;
    }
    if (!run.readable || !KnownMode(run.header.mode) || !RunLang(run.header)) continue;
    KeptRun k{path, run.header, run.summary, std::nullopt, con::LastWriteMs(path)};
    if (const auto name = con::ParseRunName(FileName(path, dir))) k.started_ms = con::StampMs(name->stamp);
    // No end mark (the game was killed): how far it got is found by playing it.
    if (!run.ended) k.summary = Replay(run).got;
    runs.push_back(std::move(k));
  }
  auto mode_rank = [](const std::string& m) {
    for (int i = 0; i < 5; ++i)
      if (ModeName(kModes[i]) == m) return i;
    return 5;
  };
  // Oldest first from the listing; a stable sort keeps the older of two equals first.
  std::stable_sort(runs.begin(), runs.end(), [&](const KeptRun& a, const KeptRun& b) {
    if (a.header.mode != b.header.mode) return mode_rank(a.header.mode) < mode_rank(b.header.mode);
    return Better(a.summary, b.summary);
  });
  return runs;
}

std::string RunsTable(const std::vector<KeptRun>& runs, const std::string& dir) {
  // The folder alone on the first line: only a long path can make it wrap.
  std::string out = "Kept runs in " + ShownPath(dir) + "\n";
  char line[512];
  // At most 79 columns: mode 8, result 9, waves 5, time 7, deaths 6, the
  // start 16 and the run's name, its start stamp (20, or 22 with a ".N").
  const char* const row = "%-8s %-9s %5s %7s %6s %-16s %s\n";
  std::snprintf(line, sizeof line, row, "mode", "result", "waves", "time", "deaths", "started", "run");
  out += line;
  for (const KeptRun& r : runs) {
    const char* result = r.summary.outcome == con::RunOutcome::Won    ? "won"
                         : r.summary.outcome == con::RunOutcome::Quit ? "quit"
                                                                      : "cut short";
    const std::string waves = std::to_string(r.summary.waves) + "/8";
    // From the code to the last write (pauses and prompts included); a file
    // is written at least once a second while it is played.
    std::string time = "-";
    if (r.started_ms && r.last_write_ms && *r.last_write_ms >= *r.started_ms) {
      const int64_t s = (*r.last_write_ms - *r.started_ms) / 1000;
      char t[32];
      if (s < 6000)
        std::snprintf(t, sizeof t, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
      else if (s < 360000)
        std::snprintf(t, sizeof t, "%d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                      static_cast<int>(s % 60));
      else
        std::snprintf(t, sizeof t, ">99h");
      time = t;
    }
    std::string started = "-";
    if (r.started_ms) {
      const std::time_t t = static_cast<std::time_t>(*r.started_ms / 1000);
      if (const std::tm* local = std::localtime(&t)) {
        char when[32];
        if (std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", local) > 0) started = when;
      }
    }
    const std::string file = FileName(r.path, dir);
    const auto name = con::ParseRunName(file);
    std::snprintf(line, sizeof line, row, r.header.mode.c_str(), result, waves.c_str(), time.c_str(),
                  std::to_string(r.summary.deaths).c_str(), started.c_str(),
                  ShownPath(name ? name->stamp : file).c_str());
    out += line;
  }
  out += "Best first per mode; flipside --replay RUN plays one again.\n";
  return out;
}

std::string KeptRunPath(const std::string& name, const std::string& dir) {
  // A name with a folder or a drive in it is a path, and so is a file here.
  if (name.find_first_of("/\\:") != std::string::npos || dir.empty() || con::LastWriteMs(name)) return name;
  std::string found;
  int matches = 0;
  for (const std::string& path : con::ListRuns(dir)) {
    const std::string file = FileName(path, dir);
    if (file == name || file == name + ".run" || file.starts_with(name + "-")) {
      found = path;
      ++matches;
    }
  }
  return matches == 1 ? found : name;
}

}  // namespace game
