// What the program needs from the operating system beyond the rules: the
// backend it plays on, whether it runs in a console at all, its command line,
// its settings folder and small files. One implementation per system
// (platform_posix.cpp, platform_win.cpp); the build picks one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/screen.h"

namespace con {

struct TerminalOptions;

// A backend that owns the player's console while the game runs.
class PlayBackend : public Backend {
 public:
  // Gives the console back as it was found; with `final_screen`, then prints
  // that screen (text and colours) where the player keeps seeing it.
  virtual void Leave(const Screen* final_screen) = 0;
  // The console draws ambiguous-width glyphs two columns wide.
  virtual bool WideAmbiguous() const = 0;
};

// Takes over the console of standard input and output (throws NotATerminal
// when there is none, std::runtime_error when it cannot show the game).
std::unique_ptr<PlayBackend> OpenPlayBackend(const TerminalOptions& options);

// Standard input and output are both the console the game plays in.
bool StdioIsConsole();
// What to tell the player when they are not.
const char* NotAConsoleMessage();

// The command line as UTF-8, whatever the system's own code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Where the settings file `name` of `app` lives: $XDG_CONFIG_HOME/app/name
// when that variable is set to an absolute path, else the system's own place
// (~/.config/app/name, %APPDATA%\app\name); empty when there is none. A
// relative value counts as unset: it would name a file below whatever
// folder the game was started in.
std::string SettingsPath(const std::string& app, const std::string& name);

// A small regular file read whole.
struct SmallFile {
  // NoPlace: something on the way is no folder (HOME=/etc/passwd), so no
  // file can be there; `what` says so for a file that must exist.
  enum class Status { Read, Missing, NoPlace, Refused } status = Status::Read;
  std::string text;
  // Why it was refused, for "FILE: what": "is a directory, not a file",
  // "is larger than 64 KiB", "cannot be read (...)".
  std::string what;

  static SmallFile Refuse(std::string what) { return {Status::Refused, {}, std::move(what)}; }
  static std::string TooLarge(size_t max_bytes) {
    return "is larger than " + std::to_string(max_bytes / 1024) + " KiB";
  }
};
// Reads `path` when it is a regular file of at most `max_bytes`. Anything else
// (a directory, a pipe, a device, a larger file) is refused without reading
// it, and without waiting when opening it could block.
SmallFile ReadSmallFile(const std::string& path, size_t max_bytes);

// What both systems' ReadSmallFile share: reads into `text` through
// `read(to, n)` (the bytes read, 0 at the end, below 0 on an error) until the
// end or `max_bytes` + 1 bytes, which tells a file that is too large. The
// buffer is sized for the `expected` bytes the file held when it was looked
// at, and grows only for a file that has grown since: a small file costs its
// own size, not the limit. False on a read error.
template <typename ReadFn>
bool ReadAtMost(std::string& text, uint64_t expected, size_t max_bytes, ReadFn read) {
  text.resize(static_cast<size_t>(std::min<uint64_t>(expected, max_bytes)) + 1);
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == text.size()) {
      if (got > max_bytes) break;
      text.resize(std::min(got * 2, max_bytes + 1));
    }
    const long long r = read(text.data() + got, text.size() - got);
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    got += static_cast<size_t>(r);
  }
  text.resize(got);
  return ok;
}

}  // namespace con
