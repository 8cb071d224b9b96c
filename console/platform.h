// What the program needs from the operating system beyond the rules: the
// backend it plays on, whether it runs in a console at all, its command line,
// its settings folder and small files. One implementation per system
// (platform_posix.cpp, platform_win.cpp); the build picks one.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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

// The path of the running program's own file; empty when the system will
// not say.
std::string ExecutablePath();

// Writes `bytes` to `path` whole or not at all: into a new file of its own
// beside it, then renamed over `path`, so that no half-written file is ever
// left under that name. Empty, or why it could not be written.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace con
