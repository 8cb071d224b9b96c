// Reads the options, builds the console on the terminal, runs the game.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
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

#ifndef FLIPSIDE_VERSION
#define FLIPSIDE_VERSION "0"
#endif

namespace {

constexpr char kUsage[] =
    "Usage: flipside [options]\n"
    "A side-scrolling action game for the terminal (60x37 or larger).\n"
    "\n"
    "Options:\n"
    "  --seed N      fix the random seed (0 to 4294967295); default: the time\n"
    "  --wide        draw for a terminal that shows box and shape glyphs two\n"
    "                columns wide (CJK setting); default: measured at start\n"
    "  --narrow      draw for a terminal that shows them one column wide\n"
    "  --codes FILE  read the access codes from FILE instead of\n"
    "                $XDG_CONFIG_HOME/flipside/codes (or ~/.config/flipside/codes)\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n";

struct Options {
  std::optional<uint32_t> seed;
  con::TerminalOptions::Ambiguous ambiguous = con::TerminalOptions::Ambiguous::Measure;
  std::string codes_path;
  bool codes_given = false;
};

[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "flipside: " << message << "\n" << kUsage;
  std::exit(2);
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
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    bool has_value = false;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    auto take_value = [&]() -> std::string_view {
      if (has_value) return value;
      if (i + 1 >= argc) UsageError("option " + std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else if (arg == "--version") {
      std::cout << "flipside " FLIPSIDE_VERSION "\n";
      std::exit(0);
    } else if (arg == "--seed") {
      std::string_view v = take_value();
      o.seed = ParseSeed(v);
      if (!o.seed)
        UsageError("--seed needs a whole number from 0 to 4294967295, not '" + std::string(v) +
                   "'");
    } else if (arg == "--codes") {
      o.codes_path = std::string(take_value());
      o.codes_given = true;
    } else if ((arg == "--wide" || arg == "--narrow") && !has_value) {
      o.ambiguous = arg == "--wide" ? con::TerminalOptions::Ambiguous::Wide
                                    : con::TerminalOptions::Ambiguous::Narrow;
    } else {
      UsageError("unknown option '" + std::string(argv[i]) + "'");
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);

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
    con::TerminalBackend terminal(con::TerminalOptions{.ambiguous = options.ambiguous});
    con::Console console(terminal);
    auto game = std::make_unique<game::Game>(console, codes);
    auto seed_now = [&options] {
      return options.seed ? *options.seed : static_cast<uint32_t>(std::time(nullptr));
    };
    game->Main(seed_now);
    // The win and the wrong code both leave their last screen in view.
    terminal.Leave(&console.screen());
  } catch (const std::exception& e) {
    // The backend's destructor has given the terminal back by now.
    std::cerr << "flipside: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
