// Reads the options, builds the console on the terminal, runs the game.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal.h"
#include "game/codes.h"
#include "game/game.h"
#include "game/runs.h"

#ifndef FLIPSIDE_VERSION
#define FLIPSIDE_VERSION "0"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: flipside [options]\n"
    "A side-scrolling action game for the terminal (60x37 or larger).\n"
    "\n"
    "Options:\n"
    "  -s, --seed=N       fix the random seed (0 to 4294967295); default: the time\n"
    "  -w, --wide         draw for a terminal that shows box and shape glyphs two\n"
    "                     columns wide (CJK setting); default: measured at start\n"
    "  -n, --narrow       draw for a terminal that shows them one column wide\n"
    "  -c, --codes=FILE   read the access codes from FILE instead of\n"
    "                     $XDG_CONFIG_HOME/flipside/codes (or ~/.config/flipside/codes)\n"
    "      --no-record    keep no file of this run\n"
    "      --replay=FILE  play a kept run again in the terminal\n"
    "      --speed=N      replay N times as fast (1 to 64; default 1)\n"
    "      --verify=FILE  replay a kept run headless and print its result\n"
    "      --runs         list the kept runs, best first per mode\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

struct Options {
  std::optional<uint32_t> seed;
  con::TerminalOptions::Ambiguous ambiguous = con::TerminalOptions::Ambiguous::Measure;
  std::string codes_path;
  bool codes_given = false;
  bool record = true;
  std::string replay, verify;  // a run file to play again
  int speed = 1;
  bool runs = false;
};

[[noreturn]] void UsageError(const std::string& message) {
  if (!message.empty()) std::fprintf(stderr, "flipside: %s\n", message.c_str());
  std::fputs(kUsage, stderr);
  std::exit(2);
}

// Prints `text` on standard output and exits 0, or exits 1 when it cannot be
// written (a full disk, a closed pipe): a help nobody got is no success.
[[noreturn]] void PrintAndExit(const char* text) {
  errno = 0;
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "flipside: cannot write to standard output: %s\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    std::exit(1);
  }
  std::exit(0);
}

std::optional<uint32_t> ParseSeed(std::string_view s) {
  if (s.empty() || s.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(v);
}

Options ParseOptions(int argc, char** argv) {
  static const option kLong[] = {
      {"seed", required_argument, nullptr, 's'}, {"wide", no_argument, nullptr, 'w'},
      {"narrow", no_argument, nullptr, 'n'},     {"codes", required_argument, nullptr, 'c'},
      {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, 'V'},
      {"no-record", no_argument, nullptr, 'R'},  {"replay", required_argument, nullptr, 'P'},
      {"verify", required_argument, nullptr, 'Y'}, {"runs", no_argument, nullptr, 'L'},
      {"speed", required_argument, nullptr, 'X'},
      {nullptr, 0, nullptr, 0},
  };
  // getopt's own messages start with argv[0]: the program's name, not its path.
  char name[] = "flipside";
  argv[0] = name;
  Options o;
  bool wide = false, narrow = false, help = false, version = false;
  int c;
  while ((c = getopt_long(argc, argv, "s:wnc:hV", kLong, nullptr)) != -1) {
    switch (c) {
      case 's':
        o.seed = ParseSeed(optarg);
        if (!o.seed)
          UsageError("--seed needs a whole number from 0 to 4294967295, not '" +
                     std::string(optarg) + "'");
        break;
      case 'w':
        wide = true;
        break;
      case 'n':
        narrow = true;
        break;
      case 'c':
        o.codes_path = optarg;
        o.codes_given = true;
        break;
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case 'R':
        o.record = false;
        break;
      case 'P':
        o.replay = optarg;
        break;
      case 'Y':
        o.verify = optarg;
        break;
      case 'L':
        o.runs = true;
        break;
      case 'X': {
        const std::optional<uint32_t> n = ParseSeed(optarg);
        if (!n || *n < 1 || *n > 64) UsageError("--speed needs a whole number from 1 to 64");
        o.speed = static_cast<int>(*n);
        break;
      }
      default:  // getopt has said what is wrong
        UsageError("");
    }
  }
  if (optind < argc) UsageError("unexpected argument '" + std::string(argv[optind]) + "'");
  if (wide && narrow) UsageError("--wide and --narrow cannot be used together");
  if (!o.replay.empty() + !o.verify.empty() + o.runs > 1)
    UsageError("--replay, --verify and --runs cannot be used together");
  if (help) PrintAndExit(kUsage);
  if (version) PrintAndExit("flipside " FLIPSIDE_VERSION "\n");
  if (wide) o.ambiguous = con::TerminalOptions::Ambiguous::Wide;
  if (narrow) o.ambiguous = con::TerminalOptions::Ambiguous::Narrow;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  if (options.runs) return game::RunsCommand();
  if (!options.verify.empty()) return game::VerifyCommand(options.verify, FLIPSIDE_VERSION);

  game::Codes codes;
  try {
    std::string path = options.codes_given ? options.codes_path : game::DefaultCodesPath();
    // No default place (no home directory): the built-in codes. A file named
    // on the command line must exist, an empty name included.
    codes = path.empty() && !options.codes_given ? game::Codes::Defaults()
                                                 : game::LoadCodes(path, options.codes_given);
  } catch (const game::CodesError& e) {
    std::cerr << "flipside: " << e.what() << "\n";
    return 1;
  }

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::cerr << "flipside: standard input and output must be a terminal\n";
    return 1;
  }

  try {
    if (!options.replay.empty())
      return game::ReplayCommand(options.replay, options.ambiguous, options.speed, FLIPSIDE_VERSION);
    con::TerminalBackend terminal(con::TerminalOptions{.ambiguous = options.ambiguous});
    // Every run is kept unless the player says otherwise.
    game::RunKeeper keeper(terminal, options.record ? con::DefaultRunsDir() : "", FLIPSIDE_VERSION,
                           terminal.WideAmbiguous());
    con::Console console(options.record ? keeper.backend() : terminal);
    auto game = std::make_unique<game::Game>(console, codes);
    keeper.Attach(*game);
    // Ctrl+C, a hang-up or a kill ends the run as quit, its file complete.
    if (options.record) con::SetLastWords(&con::RunFileSink::LastWords);
    auto seed_now = [&options, &keeper] {
      const uint32_t seed = options.seed ? *options.seed : static_cast<uint32_t>(std::time(nullptr));
      if (options.record) keeper.Begin(seed);
      return seed;
    };
    if (game->Main(seed_now) == game::RunEnd::Win) keeper.End(con::RunOutcome::Won);
    // The win and the wrong code both leave their last screen in view.
    terminal.Leave(&console.screen());
    keeper.Report(stdout, stderr);
  } catch (const std::exception& e) {
    // The backend's destructor has given the terminal back by now.
    std::cerr << "flipside: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
