// The folder of kept runs and the files in it: every call to the operating
// system that keeping runs needs is here (a port replaces this file's body).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/record.h"

namespace con {

// Whether this system's build writes run files at all (Windows does not yet).
bool RunsKeptHere();

// $XDG_STATE_HOME/flipside/runs, else $HOME/.local/state/flipside/runs; a
// relative or empty variable counts as unset. Empty when there is no place.
std::string DefaultRunsDir();

// A kept run's file name: "20261215T135000.123Z-normal-won.run" (UTC, so
// that `ls` sorts by time), with its parts.
struct RunName {
  std::string stamp, mode;
  std::string outcome;  // "won", "quit" or "unfinished"
};
std::optional<RunName> ParseRunName(std::string_view file_name);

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

  // Async-signal-safe: writes the closing bytes last prepared by the open
  // sink, ending its run as quit, and gives the file its final name. For a
  // signal that ends the game (SetLastWords).
  static void LastWords();
  static constexpr size_t kLastWordsBytes = 4096;

  // The file's path (its final name after Close).
  const std::string& Path() const { return path_; }
  // What went wrong, or empty.
  const std::string& Error() const { return error_; }

 private:
  struct Syncer;
  void Fail(const std::string& what);
  std::string dir_, path_, quit_path_, error_;
  int fd_ = -1;
  std::unique_ptr<Syncer> syncer_;
  // Two buffers: one is being filled while the other stays ready.
  char closing_[2][kLastWordsBytes];
  size_t closing_size_[2] = {};
  volatile int ready_ = -1;  // the buffer ready, or -1 while none is
};

// Removes all but the newest `keep` runs that were not won; won runs stay.
void PruneRuns(const std::string& dir, int keep);

// The run files in `dir`, oldest first (full paths).
std::vector<std::string> ListRuns(const std::string& dir);


}  // namespace con
