// Reads the options, builds the console on the terminal, runs the game.
#include <getopt.h>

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
#include <vector>

#include "console/console.h"
#include "console/os/platform.h"
#include "game/cast.h"
#include "game/commands.h"
#include "game/codes.h"
#include "game/demo.h"
#include "game/game.h"
#include "game/runs.h"
#include "game/settings.h"

#ifndef FLIPSIDE_VERSION
#define FLIPSIDE_VERSION "0"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: flipside [options]\n"
    "       flipside --demo         watch a winning run first\n"
    "       flipside --cast=OUT.cast FILE.run\n"
    "A side-scrolling action game for the terminal (60x37 or larger).\n"
    "\n"
    "Options:\n"
    "  -s, --seed=N       fix the random seed (0 to 4294967295); default: the time\n"
    "  -w, --wide         draw for a terminal that shows box and shape glyphs two\n"
    "                     columns wide (CJK setting); default: measured at start\n"
    "  -n, --narrow       draw for a terminal that shows them one column wide\n"
    "  -c, --codes=FILE   read the access codes from FILE instead of\n"
    "                     $XDG_CONFIG_HOME/flipside/codes (or ~/.config/flipside/codes)\n"
    "      --lang=L       the game's texts in L: zh (Chinese, the default) or en\n"
    "                     (English); a line \"lang = en\" in the settings file\n"
    "                     beside the codes file chooses it every time\n"
    "      --no-record    keep no file of this run\n"
    "      --replay=FILE  play a kept run again in the terminal\n"
    "      --speed=N      replay N times as fast (1 to 64; default 1)\n"
    "      --verify=FILE  replay a kept run headless and print its result\n"
    "      --runs         list the kept runs, best first per mode\n"
    "      --demo         play the demo run shipped with the game (keys as --replay)\n"
    "      --cast=OUT     write the run FILE.run as an asciicast v2 recording OUT\n"
    "                     (asciinema); the glyph width is the run's unless given\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";

// The whole help: the usage, then what a new player needs before the first
// prompt (the keys, the play modes with their built-in codes, where the codes
// file lives). The codes come from the same table the game uses.
std::string HelpText() {
  std::string text = kUsage;
  text +=
      "\n"
      "Keys:\n"
      "  Up           jump; again in the air for a second jump; under the line, flip\n"
      "               back on top\n"
      "  Down         flip under the ground line, or dive there from a jump\n"
      "  Left, Right  nudge the runner off its home column while held\n"
      "  Space        pause; any key goes on\n"
      "  y, n         answer the talent offer between waves\n"
      "  Ctrl-C       quit;  Ctrl-Z  suspend (fg resumes)\n"
      "\n"
      "Play modes: the access code asked for at the start picks one. Nothing is\n"
      "echoed while it is typed; Enter ends it. The built-in codes:\n";
  const game::Codes codes = game::Codes::Defaults();
  const struct {
    const char* name;
    const std::vector<std::string>* list;
    const char* what;
  } modes[] = {
      {"practice", &codes.practice, "the talent offer (y/n) at every wave start, 666 hit points"},
      {"immortal", &codes.immortal, "999999999 hit points and the hover talent"},
      {"custom", &codes.custom, "asks for a talent (1-5) and the hit points at every wave"},
      {"fragile", &codes.fragile, "one hit point"},
      {"normal", &codes.normal, "the game as designed"},
  };
  for (const auto& m : modes) {
    text += "  " + std::string(m.name) + std::string(10 - std::strlen(m.name), ' ');
    std::string sep;
    for (const std::string& c : *m.list) {
      text += sep + "\"" + c + "\"";
      sep = ", ";
    }
    text += "\n              " + std::string(m.what) + "\n";
  }
  text +=
      "Codes match exactly, case and blanks included; any other code ends the game\n"
      "with \"密码错误\" (\"Bad code\" in English).\n"
      "\n"
      "Codes file: $XDG_CONFIG_HOME/flipside/codes, or ~/.config/flipside/codes when\n"
      "XDG_CONFIG_HOME is unset; when it exists it replaces the whole table above\n"
      "(lines like: normal = \"my code\"). --codes=FILE names another file.\n"
      "Settings file: $XDG_CONFIG_HOME/flipside/settings, or\n"
      "~/.config/flipside/settings; its line \"lang = en\" shows the game in English,\n"
      "\"lang = zh\" in Chinese; --lang wins over it. A kept run replays in the\n"
      "language it was played in.\n"
      "More in the manual page flipside(6).\n";
  return text;
}

struct Options {
  std::optional<uint32_t> seed;
  con::TerminalOptions::Ambiguous ambiguous = con::TerminalOptions::Ambiguous::Measure;
  std::string codes_path;
  bool codes_given = false;
  bool record = true;
  std::string replay, verify;  // a run file to play again
  int speed = 1;
  bool runs = false;
  bool demo = false;
  std::string cast, cast_run;  // --cast's output, and the run it is made of
  std::optional<game::Lang> lang;  // --lang; else the settings file's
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

// The option `arg` names (a whole "--name" or "--name=value" argument), up
// to any '='.
std::string LongName(const char* arg) {
  std::string_view a(arg);
  return std::string(a.substr(0, a.find('=')));
}

// getopt's own messages would quote the argument as it came, escape bytes
// and all, straight onto the terminal; these say the same with control
// bytes shown as '?'. `current` is the argument getopt was looking at.
[[noreturn]] void OptionError(int c, const char* current, const option* longs) {
  const bool is_long = current != nullptr && current[0] == '-' && current[1] == '-';
  const std::string name = is_long ? game::ShownPath(LongName(current)) : "";
  const std::string letter = game::ShownPath(std::string(1, static_cast<char>(optopt)));
  if (c == ':') {
    UsageError(is_long ? "option '" + name + "' requires an argument"
                       : "option requires an argument -- '" + letter + "'");
  }
  if (!is_long) UsageError("invalid option -- '" + letter + "'");
  if (optopt != 0) UsageError("option '" + name + "' doesn't allow an argument");
  int matches = 0;
  const std::string prefix = LongName(current).substr(2);
  for (const option* o = longs; o->name != nullptr; ++o)
    if (std::string_view(o->name).starts_with(prefix)) ++matches;
  UsageError(matches > 1 ? "option '" + name + "' is ambiguous" : "unrecognized option '" + name + "'");
}

Options ParseOptions(int argc, char** argv) {
  static const option kLong[] = {
      {"seed", required_argument, nullptr, 's'}, {"wide", no_argument, nullptr, 'w'},
      {"narrow", no_argument, nullptr, 'n'},     {"codes", required_argument, nullptr, 'c'},
      {"help", no_argument, nullptr, 'h'},       {"version", no_argument, nullptr, 'V'},
      {"no-record", no_argument, nullptr, 'R'},  {"replay", required_argument, nullptr, 'P'},
      {"verify", required_argument, nullptr, 'Y'}, {"runs", no_argument, nullptr, 'L'},
      {"speed", required_argument, nullptr, 'X'}, {"lang", required_argument, nullptr, 'G'},
      {"demo", no_argument, nullptr, 'M'},       {"cast", required_argument, nullptr, 'C'},
      {nullptr, 0, nullptr, 0},
  };
  // '+': stop at the first argument that is no option (it is an error
  // anyway), so that the argument in view is the one getopt reports on;
  // ':' and opterr: getopt prints nothing itself.
  opterr = 0;
  Options o;
  bool wide = false, narrow = false, help = false, version = false;
  std::vector<std::string_view> given;  // the long names of the options given
  int c;
  for (;;) {
    const char* current = optind < argc ? argv[optind] : nullptr;
    c = getopt_long(argc, argv, "+:s:wnc:hV", kLong, nullptr);
    if (c == -1) break;
    for (const option* l = kLong; l->name != nullptr; ++l)
      if (l->val == c) given.push_back(l->name);
    switch (c) {
      case 's':
        o.seed = ParseSeed(optarg);
        if (!o.seed)
          UsageError("--seed needs a whole number from 0 to 4294967295, not '" +
                     game::ShownPath(optarg) + "'");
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
        if (o.replay.empty()) UsageError("--replay needs the name of a kept run's file");
        break;
      case 'Y':
        o.verify = optarg;
        if (o.verify.empty()) UsageError("--verify needs the name of a kept run's file");
        break;
      case 'L':
        o.runs = true;
        break;
      case 'M':
        o.demo = true;
        break;
      case 'C':
        o.cast = optarg;
        if (o.cast.empty()) UsageError("--cast needs the name of the file to write");
        break;
      case 'X': {
        const std::optional<uint32_t> n = ParseSeed(optarg);
        if (!n || *n < 1 || *n > 64) UsageError("--speed needs a whole number from 1 to 64");
        o.speed = static_cast<int>(*n);
        break;
      }
      case 'G':
        o.lang = game::ParseLang(optarg);
        if (!o.lang) UsageError("--lang needs zh or en, not '" + game::ShownPath(optarg) + "'");
        break;
      default:
        OptionError(c, current, kLong);
    }
  }
  // --cast's one operand: the run it is made of.
  if (!o.cast.empty()) {
    if (optind >= argc) UsageError("--cast needs the run file to write it from");
    o.cast_run = argv[optind++];
  }
  if (optind < argc) UsageError("unexpected argument '" + game::ShownPath(argv[optind]) + "'");
  if (wide && narrow) UsageError("--wide and --narrow cannot be used together");
  if (!o.replay.empty() + !o.verify.empty() + o.runs + o.demo + !o.cast.empty() > 1)
    UsageError("--replay, --verify, --runs, --demo and --cast cannot be used together");
  // An option that would do nothing is a mistake the player should hear
  // of: a kept run plays with its own seed and codes, and keeps no run.
  const char* command = !o.replay.empty() ? "replay"
                        : !o.verify.empty() ? "verify"
                        : o.runs            ? "runs"
                        : o.demo            ? "demo"
                        : !o.cast.empty()   ? "cast"
                                            : nullptr;
  const bool shown = !o.replay.empty() || o.demo;  // played again in the terminal
  for (const std::string_view name : given) {
    if (command == nullptr) {
      if (name == "speed") UsageError("--speed goes with --replay or --demo only");
      continue;
    }
    const bool used = name == command || name == "help" || name == "version" ||
                      (shown && (name == "wide" || name == "narrow" || name == "speed" || name == "lang")) ||
                      (!o.cast.empty() && (name == "wide" || name == "narrow"));
    if (!used) UsageError("--" + std::string(name) + " does nothing with --" + command);
  }
  if (help) PrintAndExit(HelpText().c_str());
  if (version) PrintAndExit("flipside " FLIPSIDE_VERSION "\n");
  if (wide) o.ambiguous = con::TerminalOptions::Ambiguous::Wide;
  if (narrow) o.ambiguous = con::TerminalOptions::Ambiguous::Narrow;
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  // getopt wants them as it got them, but in UTF-8 (a file name on Windows).
  std::vector<std::string> args = con::Utf8Arguments(argc, argv);
  std::vector<char*> arg_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  Options options = ParseOptions(argc, arg_ptrs.data());
  if (options.runs) return game::RunsCommand();
  if (!options.verify.empty()) return game::VerifyCommand(options.verify, FLIPSIDE_VERSION);
  if (!options.cast.empty())
    return game::CastCommand(options.cast, options.cast_run, options.ambiguous, FLIPSIDE_VERSION);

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
  // The language: --lang, else the settings file's, else the game's own. A
  // replay shows its run's own unless --lang says otherwise.
  game::Lang lang = options.lang.value_or(game::Lang::Zh);
  try {
    if (!options.lang && options.replay.empty())
      lang = game::LoadSettings(game::DefaultSettingsPath()).lang.value_or(game::Lang::Zh);
  } catch (const game::CodesError& e) {
    std::cerr << "flipside: " << e.what() << "\n";
    return 1;
  }

  if (!con::StdioIsConsole()) {
    std::cerr << "flipside: " << con::NotAConsoleMessage() << "\n";
    return 1;
  }

  try {
    if (!options.replay.empty())
      return game::ReplayCommand(options.replay, options.ambiguous, options.speed, FLIPSIDE_VERSION,
                                 false, options.lang);
    if (options.demo)
      return game::DemoCommand(options.ambiguous, options.speed, FLIPSIDE_VERSION, lang);
    auto terminal = con::OpenPlayBackend(con::TerminalOptions{.ambiguous = options.ambiguous});
    // Every run is kept unless the player says otherwise.
    const bool record = options.record;
    game::RunKeeper keeper(*terminal, record ? con::DefaultRunsDir() : "", FLIPSIDE_VERSION,
                           terminal->WideAmbiguous(), lang);
    con::Console console(record ? keeper.backend() : *terminal);
    auto game = std::make_unique<game::Game>(console, codes);
    game->texts = &game::TextsIn(lang);
    keeper.Attach(*game);
    // Ctrl+C, a hang-up or a kill ends the run as quit, its file complete
    // (on Windows: Ctrl+C, Ctrl+Break, a closed window, logoff, shutdown).
    if (record) con::SetLastWords(&con::RunFileSink::LastWords);
    auto seed_now = [&options, &keeper, record] {
      const uint32_t seed = options.seed ? *options.seed : static_cast<uint32_t>(std::time(nullptr));
      if (record) keeper.Begin(seed);
      return seed;
    };
    game::RunEnd end;
    try {
      end = game->Main(seed_now);
    } catch (const con::HungUp&) {
      keeper.End(con::RunOutcome::Quit);  // its file complete, as after SIGHUP
      // Standard error may outlive the terminal (a file, a log).
      terminal->Leave(nullptr);
      keeper.Report(nullptr, stderr);
      throw;
    }
    if (end == game::RunEnd::Win) keeper.End(con::RunOutcome::Won);
    // The win and the wrong code both leave their last screen in view.
    terminal->Leave(&console.screen());
    keeper.Report(stdout, stderr);
    // The game's own word for a wrong code is Chinese; once the terminal is
    // ours again, say in English where the codes are. The code itself is
    // never repeated.
    if (end == game::RunEnd::WrongCode)
      std::cerr << "flipside: code not recognised; codes: `flipside --help`, `man flipside`\n";
  } catch (const con::HungUp&) {
    // The terminal is gone, and standard error most likely with it: the
    // destructor has put back the modes, and there is no one to tell.
    return 1;
  } catch (const std::exception& e) {
    // The backend's destructor has given the terminal back by now.
    std::cerr << "flipside: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
