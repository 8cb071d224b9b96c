// The folder of kept runs as every system sees it: the files' names, the
// choice of a free one, the list of them, the pruning of old ones, and the
// thread that asks for them to reach the disk. The calls to the operating
// system underneath (the folder's place, creating, listing, writing and
// renaming files: RunFileSink) are each platform's, in console/os/platform.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/os/platform.h"
#include "console/runs/format.h"

namespace con {

// A kept run's file name: "20261215T135000.123Z-normal-won.run" (UTC, so
// that `ls` sorts by time), with its parts.
struct RunName {
  std::string stamp, mode;
  std::string outcome;  // "won", "quit" or "unfinished"
};
std::optional<RunName> ParseRunName(std::string_view file_name);

// The time now as a file name's stamp, "20261215T135000.123Z" (UTC).
std::string RunStamp();
// A stamp's time in milliseconds since 1970 (UTC); a ".N" after it (two
// games in one millisecond) is allowed. Nothing for what is no stamp.
std::optional<int64_t> StampMs(std::string_view stamp);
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
// The name a run file written to `unfinished_path` takes when it ends so.
std::string OutcomePath(const std::string& unfinished_path, RunOutcome outcome);

// Removes all but the newest `keep` runs that were not won; won runs stay.
void PruneRuns(const std::string& dir, int keep);

// The run files in `dir`, oldest first (full paths).
std::vector<std::string> ListRuns(const std::string& dir);

}  // namespace con
