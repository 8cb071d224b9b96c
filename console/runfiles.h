// The folder of kept runs and the files in it: every call to the operating
// system that keeping runs needs is here (a port replaces this file's body).
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/record.h"

namespace con {

// $XDG_STATE_HOME/flipside/runs when that is an absolute path, else the
// system's own place: $HOME/.local/state/flipside/runs,
// %LOCALAPPDATA%\flipside\runs on Windows. A relative or empty variable
// counts as unset. Empty when there is no place.
std::string DefaultRunsDir();

// A kept run's file name: "20261215T135000.123Z-normal-won.run" (UTC, so
// that `ls` sorts by time), with its parts.
struct RunName {
  std::string stamp, mode;
  std::string outcome;  // "won", "quit" or "unfinished"
};
std::optional<RunName> ParseRunName(std::string_view file_name);

// No file open (nor any HANDLE on Windows).
constexpr intptr_t kNoFile = -1;

// Writes a run file in `dir` as it goes. The file is created under a name of
// its own (never one another game writes) ending in "-unfinished.run" and
// renamed at Close to its outcome. Any failure is remembered, not thrown:
// the game goes on without its recording.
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
  void Close(RunOutcome outcome) override;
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
  // Finds a free name in dir_ and creates the file (the same on every system).
  void Open(std::string_view mode);
  // This system's part, once the file is open: the syncer started and the
  // sink made the one LastWords ends.
  void Opened();
  std::string dir_, path_, quit_path_, error_;
  // The open file (a descriptor, or a HANDLE on Windows), or kNoFile.
  intptr_t file_ = kNoFile;
  std::unique_ptr<Syncer> syncer_;
  // Two buffers: one is being filled while the other stays ready.
  char closing_[2][kLastWordsBytes];
  size_t closing_size_[2] = {};
  volatile int ready_ = -1;  // the buffer ready, or -1 while none is
};

// ---- between the part every system shares (runfiles.cpp) and each
// system's own (runfiles_posix.cpp, runfiles_win.cpp) ----

// The time now as a file name's stamp, "20261215T135000.123Z" (UTC).
std::string RunStamp();
// A stamp's time in milliseconds since 1970 (UTC); a ".N" after it (two
// games in one millisecond) is allowed. Nothing for what is no stamp.
std::optional<int64_t> StampMs(std::string_view stamp);
// When the file at `path` was last written, in milliseconds since 1970.
std::optional<int64_t> LastWriteMs(const std::string& path);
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
// Runs `sync` on a thread of its own each time it is asked, so that a slow
// disk never holds a frame up; asks made while it runs come to one more run.
class SyncThread {
 public:
  explicit SyncThread(std::function<void()> sync);
  ~SyncThread();  // waits for a run under way
  SyncThread(const SyncThread&) = delete;
  SyncThread& operator=(const SyncThread&) = delete;
  void Request();

 private:
  void Loop();
  std::function<void()> sync_;
  std::mutex m_;
  std::condition_variable cv_;
  bool wanted_ = false, stop_ = false;
  std::thread thread_;
};
// What the sink says when DefaultRunsDir found no place.
extern const char* const kNoRunsDir;
// The name a run file written to `unfinished_path` takes when it ends so.
std::string OutcomePath(const std::string& unfinished_path, RunOutcome outcome);

// Removes all but the newest `keep` runs that were not won; won runs stay.
void PruneRuns(const std::string& dir, int keep);

// The run files in `dir`, oldest first (full paths).
std::vector<std::string> ListRuns(const std::string& dir);


}  // namespace con
