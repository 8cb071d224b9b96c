// The program in a browser's worker: the same game and commands as the
// terminal's main, with the page in place of the command line. The page
// starts one worker for each of these (its printed lines go to the page):
//   [--seed N] [--lang=L] play, the texts in L (zh, the default, or en); every
//                        run kept in the browser's storage
//   --replay=FILE        play a kept run again on the page, in its own language
//   --demo=FILE [--lang=L] play the demo run FILE, its bottom line saying how
//                        to play for real
//   --verify=FILE        replay it headless and print one line, as in the terminal
//   --runs               one line per kept run, best first per mode:
//                        "run", file, mode, result, waves, frames, deaths (tab-separated)
//   --check-codes=FILE   read FILE as a codes file; its first error, or nothing
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/os/web/host.h"
#include "console/os/platform.h"
#include "console/runs/files.h"
#include "game/codes.h"
#include "game/game.h"
#include "game/commands.h"
#include "game/runs.h"
#include "game/texts.h"

#ifndef FLIPSIDE_VERSION
#define FLIPSIDE_VERSION "0"
#endif

namespace {

// The value of "--name=value", or nullopt when `arg` is another option.
std::optional<std::string> Value(std::string_view arg, std::string_view name) {
  if (!arg.starts_with(name) || arg.size() <= name.size() || arg[name.size()] != '=')
    return std::nullopt;
  return std::string(arg.substr(name.size() + 1));
}

int ListRuns() {
  for (const game::KeptRun& r : game::RankRuns(con::DefaultRunsDir())) {
    std::string result = r.summary.outcome == con::RunOutcome::Won ? "won" : "lost";
    if (r.summary.outcome == con::RunOutcome::Quit) result += " (quit)";
    if (r.summary.outcome == con::RunOutcome::Unfinished) result += " (cut short)";
    const std::string name = r.path.substr(r.path.rfind('/') + 1);
    std::printf("run\t%s\t%s\t%s\t%d\t%d\t%d\n", game::ShownPath(name).c_str(), r.header.mode.c_str(),
                result.c_str(), r.summary.waves, r.summary.frames, r.summary.deaths);
  }
  return 0;
}

// The built-in codes for the page to list, a line per mode: "code", the
// mode, its codes (tab-separated).
void PrintBuiltInCodes() {
  const game::Codes codes = game::Codes::Defaults();
  for (const auto& [mode, list] : {std::pair{game::Mode::Practice, &codes.practice},
                                   {game::Mode::Immortal, &codes.immortal}, {game::Mode::Custom, &codes.custom},
                                   {game::Mode::Fragile, &codes.fragile}, {game::Mode::Normal, &codes.normal}}) {
    std::string line = "code\t" + game::ModeName(mode);
    for (const std::string& c : *list) line += "\t" + c;
    std::printf("%s\n", line.c_str());
  }
}

int Play(std::optional<uint32_t> seed, game::Lang lang) {
  PrintBuiltInCodes();
  game::Codes codes;
  try {
    codes = game::LoadCodes(game::DefaultCodesPath(), false);
  } catch (const game::CodesError& e) {
    std::fprintf(stderr, "flipside: %s\n", e.what());
    return 1;
  }
  auto page = con::OpenPlayBackend(con::TerminalOptions{.ambiguous = con::TerminalOptions::Ambiguous::Narrow});
  game::RunKeeper keeper(*page, con::DefaultRunsDir(), FLIPSIDE_VERSION, page->WideAmbiguous(), lang);
  con::Console console(keeper.backend());
  auto game = std::make_unique<game::Game>(console, codes);  // too large for the stack
  game->texts = &game::TextsIn(lang);
  keeper.Attach(*game);
  // The page's quit ends the run as quit, its file complete.
  con::SetLastWords(&con::RunFileSink::LastWords);
  const game::RunEnd end = game->Main([&] {
    const uint32_t s = seed ? *seed : static_cast<uint32_t>(std::time(nullptr));
    keeper.Begin(s);
    // The page: from here on a change of language waits for the next game.
    std::printf("begun\n");
    std::fflush(stdout);
    return s;
  });
  if (end == game::RunEnd::Win) keeper.End(con::RunOutcome::Won);
  page->Leave(&console.screen());
  keeper.Report(stdout, stderr);
  if (end == game::RunEnd::WrongCode)
    std::fprintf(stderr, "flipside: code not recognised; the codes are listed beside the field\n");
  return 0;
}

int Main(int argc, char** argv) {
  std::optional<uint32_t> seed;
  game::Lang lang = game::Lang::Zh;
  std::optional<std::string> demo;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (auto name = Value(arg, "--lang")) {
      const std::optional<game::Lang> l = game::ParseLang(*name);
      if (!l) {
        std::fprintf(stderr, "flipside: --lang needs zh or en, not '%s'\n", game::ShownPath(*name).c_str());
        return 2;
      }
      lang = *l;
      continue;
    }
    if (auto file = Value(arg, "--demo")) {
      demo = *file;
      continue;
    }
    if (auto file = Value(arg, "--replay"))
      return game::ReplayCommand(*file, con::TerminalOptions::Ambiguous::Narrow, 1, FLIPSIDE_VERSION);
    if (auto file = Value(arg, "--verify")) return game::VerifyCommand(*file, FLIPSIDE_VERSION);
    if (arg == "--runs") return ListRuns();
    if (auto file = Value(arg, "--check-codes")) {
      try {
        game::LoadCodes(*file, true);
        return 0;
      } catch (const game::CodesError& e) {
        std::fprintf(stderr, "flipside: %s\n", e.what());
        return 1;
      }
    }
    if (auto n = Value(arg, "--seed")) {
      uint64_t v = 0;
      const bool digits = !n->empty() && n->size() <= 10 &&
                          n->find_first_not_of("0123456789") == std::string::npos;
      if (digits) v = std::stoull(*n);
      if (!digits || v > UINT32_MAX) {
        std::fprintf(stderr, "flipside: --seed needs a whole number from 0 to 4294967295\n");
        return 2;
      }
      seed = static_cast<uint32_t>(v);
      continue;
    }
    std::fprintf(stderr, "flipside: unknown option '%s'\n", game::ShownPath(arg).c_str());
    return 2;
  }
  if (demo) {
    const int status =
        game::ReplayCommand(*demo, con::TerminalOptions::Ambiguous::Narrow, 1, FLIPSIDE_VERSION, true, lang);
    std::printf("That was the demo. To play: New game, with a code from the list below.\n");
    return status;
  }
  try {
    return Play(seed, lang);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "flipside: %s\n", e.what());
    return 1;
  }
}

}  // namespace

// The page hears of the end only once the storage has the run: returning
// from main is not the end of a program whose waits went through Asyncify.
int main(int argc, char** argv) {
  const int code = Main(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  flipside_exit(code);
  return code;
}
