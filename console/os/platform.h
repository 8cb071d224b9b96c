// Everything a platform supplies, and nothing else: a new platform is one
// folder beside posix/ and windows/ that defines every name below (and adds
// its files to the build by being that folder). The rest of the program,
// the rules and the console layers above this one call these and never an
// operating system's own header.
//
//   the play backend      OpenPlayBackend, PlayBackend, TerminalOptions,
//                         NotATerminal, HungUp, SetLastWords, SetEndLine
//   the console at all    StdioIsConsole, NotAConsoleMessage
//   the command line      Utf8Arguments
//   settings and state    SettingsPath, DefaultRunsDir, kNoRunsDir
//   small files           ReadSmallFile
//   files and folders     JoinPath, FileNamesIn, RemoveFile, MakeFolders,
//                         CreateNewFile, WriteWholeFile, LastWriteMs,
//                         ExecutablePath
//   run-file writing      RunFileSink's constructor, destructor, Opened,
//                         Fail, Append, Prepare, LastWords, Flush, Close
//                         (its Open, which picks the file's name, is shared)
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/runs/format.h"
#include "console/screen.h"

namespace con {

// ---- the play backend ----

struct TerminalOptions {
  // How wide the terminal draws East Asian Ambiguous glyphs: measured at
  // start-up, or forced.
  enum class Ambiguous { Measure, Narrow, Wide } ambiguous = Ambiguous::Measure;
  // Longest wait for the terminal's answers to the start-up queries.
  int query_timeout_ms = 500;
};

// Standard input or output is not a console the game can play in.
struct NotATerminal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The console went away (a hang-up with SIGHUP ignored, as under nohup):
// thrown from every wait, so the run ends wherever it stands. Nothing is
// written to the console from then on.
struct HungUp : std::runtime_error {
  HungUp() : std::runtime_error("the terminal hung up") {}
};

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

// Called by every signal or console event that ends the game (Ctrl+C, a
// hang-up, kill; on Windows Ctrl+Break, a closed window, logoff, shutdown,
// on a thread of its own), once, before the process ends: where it runs in
// a signal handler it must be async-signal-safe. Null (the default) calls
// nothing.
void SetLastWords(void (*last_words)());
// A line for standard error that such an end writes once the console is
// given back: what the player must still be told (that the run is not
// kept). Copied (up to 1 KB); empty: none.
void SetEndLine(std::string_view line);

// ---- the console at all, the command line ----

// Standard input and output are both the console the game plays in.
bool StdioIsConsole();
// What to tell the player when they are not.
const char* NotAConsoleMessage();

// The command line as UTF-8, whatever the system's own code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// ---- settings and state ----

// Where the settings file `name` of `app` lives: $XDG_CONFIG_HOME/app/name
// when that variable is set to an absolute path, else the system's own place
// (~/.config/app/name, %APPDATA%\app\name); empty when there is none. A
// relative value counts as unset: it would name a file below whatever
// folder the game was started in.
std::string SettingsPath(const std::string& app, const std::string& name);

// $XDG_STATE_HOME/flipside/runs when that is an absolute path, else the
// system's own place: $HOME/.local/state/flipside/runs,
// %LOCALAPPDATA%\flipside\runs on Windows. A relative or empty variable
// counts as unset. Empty when there is no place.
std::string DefaultRunsDir();
// What the run file says when DefaultRunsDir found no place.
extern const char* const kNoRunsDir;

// ---- small files ----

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

// ---- files and folders ----

// No file open (nor any HANDLE on Windows).
constexpr intptr_t kNoFile = -1;

// `dir` and `name` joined with this system's separator.
std::string JoinPath(const std::string& dir, std::string_view name);
// The names of the regular files in `dir` (none when it cannot be read).
std::vector<std::string> FileNamesIn(const std::string& dir);
void RemoveFile(const std::string& path);
// Makes `dir` and the folders above it as needed; the reason when it cannot.
std::optional<std::string> MakeFolders(const std::string& dir);
// Creates `path` for writing, failing when it exists (`exists` then set).
struct NewFile {
  intptr_t file = kNoFile;
  bool exists = false;
  std::string error;
};
NewFile CreateNewFile(const std::string& path);

// Writes `bytes` to `path` whole or not at all: into a new file of its own
// beside it, then renamed over `path`, so that no half-written file is ever
// left under that name. Empty, or why it could not be written.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

// When the file at `path` was last written, in milliseconds since 1970.
std::optional<int64_t> LastWriteMs(const std::string& path);

// The path of the running program's own file; empty when the system will
// not say.
std::string ExecutablePath();

// ---- run-file writing ----

// Writes a run file in `dir` as it goes. The file is created under a name of
// its own (never one another game writes) ending in "-unfinished.run" and
// renamed at Close to its outcome, or by LastWords to "-quit.run": one of
// the two, never both, whichever comes first. Any failure is remembered, not
// thrown: the game goes on without its recording, and a file that got
// nothing of the run is removed.
class RunFileSink : public RunSink {
 public:
  RunFileSink(const std::string& dir, std::string_view mode);
  ~RunFileSink() override;
  RunFileSink(const RunFileSink&) = delete;
  RunFileSink& operator=(const RunFileSink&) = delete;

  void Append(std::string_view bytes) override;
  // Hands the bytes to the system at once; another thread then asks for them
  // to reach the disk, so a slow disk never holds a frame up.
  void Flush() override;
  void Close(RunOutcome outcome, std::string_view last) override;
  // Keeps `closing` ready for LastWords (up to kLastWordsBytes).
  void Prepare(std::string_view closing) override;

  // Writes the closing bytes last prepared by the open sink, ending its run
  // as quit, and gives the file its final name. For a signal that ends the
  // game (async-signal-safe), or Windows' console control handler, which
  // runs beside the game's thread (SetLastWords).
  static void LastWords();
  static constexpr size_t kLastWordsBytes = 4096;

  // The file's path (its final name after Close).
  const std::string& Path() const { return path_; }
  // What went wrong, or empty.
  const std::string& Error() const { return error_; }

 private:
  struct Syncer;
  void Fail(const std::string& what);
  // Finds a free name in dir_ and creates the file (shared by every system).
  void Open(std::string_view mode);
  // This system's part, once the file is open: the syncer started and the
  // sink made the one LastWords ends.
  void Opened();
  std::string dir_, path_, quit_path_, error_;
  // The open file (a descriptor, or a HANDLE on Windows), or kNoFile.
  intptr_t file_ = kNoFile;
  std::unique_ptr<Syncer> syncer_;
  // Two buffers: one is being filled while the other stays ready. Each
  // goes where the file ended when it was prepared (it ends the bytes
  // written up to there), over whatever was appended since.
  char closing_[2][kLastWordsBytes];
  size_t closing_size_[2] = {};
  uint64_t closing_at_[2] = {};
  volatile int ready_ = -1;  // the buffer ready, or -1 while none is
  uint64_t written_ = 0;     // bytes appended whole
};

}  // namespace con
