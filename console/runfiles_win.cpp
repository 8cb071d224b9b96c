// Kept runs on Windows: not written yet. The game plays exactly as on other
// systems and keeps no file; --replay, --verify and --runs still read run
// files made elsewhere.
#include "console/runfiles.h"
#include "console/terminal.h"

namespace con {

bool RunsKeptHere() { return false; }

std::string DefaultRunsDir() { return ""; }

struct RunFileSink::Syncer {};

RunFileSink::RunFileSink(const std::string& dir, std::string_view) : dir_(dir) {
  Fail("runs are not kept on Windows yet");
}
RunFileSink::~RunFileSink() = default;
void RunFileSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}
void RunFileSink::Append(std::string_view) {}
void RunFileSink::Flush() {}
void RunFileSink::Close(RunOutcome) {}
void RunFileSink::Prepare(std::string_view) {}
void RunFileSink::LastWords() {}

// No signal ends the game here: closing the window goes through the console
// control handler, which has no run to end while none is written.
void SetLastWords(void (*)()) {}

}  // namespace con
