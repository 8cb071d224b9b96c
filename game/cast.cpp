#include "game/cast.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console/os/platform.h"
#include "game/commands.h"
#include "console/term/renderer.h"

namespace game {

namespace {

// The 16 colours the game's attributes stand for (a console's classic
// palette), in the terminal's order: black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones.
constexpr char kPalette[] =
    "#000000:#800000:#008000:#808000:#000080:#800080:#008080:#c0c0c0:"
    "#808080:#ff0000:#00ff00:#ffff00:#0000ff:#ff00ff:#00ffff:#ffffff";

// `bytes` as the inside of a JSON string. The renderer sends valid UTF-8;
// control bytes (the escapes) become \u00XX.
void AppendJson(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (b < 0x20 || b == 0x7F) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", b);
      out += esc;
    } else {
      out += ch;
    }
  }
}

// The run's clock: advanced by every sleep the rules make, at once.
struct Clock : con::ReplayPacer {
  void Wait(int ms) override { now += ms; }
  int64_t now = 0;
};

// What a terminal of exactly the grid's size would be sent, as the events
// of a cast: the presents of one moment (no sleep between them) go out as
// one event.
class CastView : public con::Backend {
 public:
  CastView(const Clock& clock, bool wide) : clock_(clock) {
    renderer_.SetWideAmbiguous(wide);
    renderer_.SetCursorVisible(true);  // a console shows it until the game hides it
  }
  void Present(const con::Screen& screen) override {
    frame_.clear();
    renderer_.Frame(screen, frame_);
    if (frame_.empty()) return;
    if (clock_.now != pending_at_) Flush();
    pending_at_ = clock_.now;
    pending_ += frame_;
  }
  void SetCursorVisible(bool on) override { renderer_.SetCursorVisible(on); }
  void Sleep(int) override {}
  bool KeyHeld(con::Key) override { return false; }
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return con::kEndOfInput; }

  // The last event out; then, once the run's last sleep is over, the colours
  // and the cursor put back, as the game gives the terminal back: the last
  // screen stays in view as long as it did in the run.
  void Finish() {
    Flush();
    pending_ = "\x1b[0m\x1b[?25h";
    pending_at_ = clock_.now;
    Flush();
  }
  std::string events;
  int count = 0;

 private:
  void Flush() {
    if (pending_.empty()) return;
    char at[32];
    std::snprintf(at, sizeof at, "[%lld.%03lld, \"o\", \"", static_cast<long long>(pending_at_ / 1000),
                  static_cast<long long>(pending_at_ % 1000));
    events += at;
    AppendJson(events, pending_);
    events += "\"]\n";
    ++count;
    pending_.clear();
  }
  const Clock& clock_;
  con::Renderer renderer_;
  std::string frame_, pending_;
  int64_t pending_at_ = -1;
};

std::string Title(const con::RunFile& run, const ReplayResult& r) {
  std::string outcome = r.got.outcome == con::RunOutcome::Won ? "won" : "lost";
  if (r.got.outcome == con::RunOutcome::Quit) outcome = "quit";
  if (!r.ok && r.got.outcome != con::RunOutcome::Quit) outcome = "cut short";
  return "Flipside, " + run.header.mode + " mode, seed " + std::to_string(run.header.seed) + ": " + outcome +
         " in wave " + std::to_string(r.got.waves);
}

}  // namespace

Cast MakeCast(const con::RunFile& run, bool wide) {
  Clock clock;
  CastView view(clock, wide);
  Cast cast;
  cast.result = Replay(run, &view, &clock);
  view.Finish();
  cast.ms = clock.now;
  cast.events = view.count;
  std::string& out = cast.bytes;
  out = "{\"version\": 2, \"width\": " + std::to_string(con::kCols) + ", \"height\": " +
        std::to_string(con::kLines) + ", \"idle_time_limit\": " + std::to_string(kCastIdleLimit) +
        ", \"title\": \"";
  AppendJson(out, Title(run, cast.result));
  out += "\", \"env\": {\"TERM\": \"xterm-256color\"}, \"theme\": {\"fg\": \"#c0c0c0\", \"bg\": \"#000000\", "
         "\"palette\": \"";
  out += kPalette;
  out += "\"}}\n";
  out += view.events;
  return cast;
}

int CastCommand(const std::string& out_path, const std::string& run_path,
                con::TerminalOptions::Ambiguous forced, const std::string& version) {
  const std::optional<con::RunFile> run = LoadRun(run_path, version);
  if (!run) return 1;
  // The cast would take the run's place, and the run would be lost.
  // (Paths from UTF-8, as the command line is on every system.)
  auto path = [](const std::string& p) { return std::filesystem::path(std::u8string(p.begin(), p.end())); };
  std::error_code same_error;
  if (std::filesystem::equivalent(path(out_path), path(run_path), same_error)) {
    Complain(out_path, "is the run file itself; name another file to write");
    return 1;
  }
  const bool wide = forced == con::TerminalOptions::Ambiguous::Measure ? run->header.wide
                                                                       : forced == con::TerminalOptions::Ambiguous::Wide;
  const Cast cast = MakeCast(*run, wide);
  // A damaged run still gives the cast up to the damage, and the same word
  // as --verify about where it stopped.
  if (const std::string error = con::WriteWholeFile(out_path, cast.bytes); !error.empty()) {
    Complain(out_path, "cannot be written (" + error + ")");
    return 1;
  }
  std::printf("%s seed %u: %s; %d:%02d of play in %s\n", run->header.mode.c_str(), run->header.seed,
              Describe(cast.result.got).c_str(), static_cast<int>(cast.ms / 60000),
              static_cast<int>(cast.ms / 1000 % 60), ShownPath(out_path).c_str());
  if (!cast.result.ok) Complain(run_path, cast.result.problem);
  return cast.result.ok ? 0 : 1;
}

}  // namespace game
