// Runs kept as files: what the rules asked the outside world and what it
// answered, so that a run can be played again exactly. The rules are
// deterministic given the seed and those answers; nothing else is kept.
//
// A run file is a header line a person can read, then blocks appended as the
// run goes:
//   flipside-run 1 version=0.1.0 mode=normal seed=42 glyphs=narrow crc=89abcdef\n
//   block: 0x1E, length (varint), payload, CRC-32 (4 bytes, little endian)
// Each block's CRC continues from the one before it (the header's first), so
// a block lost, doubled or moved breaks the chain. A payload holds whole
// steps; a step is one byte, kind << 5 | state, and maybe a value:
//   kind 0  a sleep                       kind 1  n sleeps (varint n >= 2)
//   kind 2  a typed key (varint key + 1)  kind 3  a wait for any key
//   kind 4  the screen's hash (4 bytes)   kind 5  the end (varints: waves, frames, deaths)
// The state of a step is what the keyboard answered since the step before:
// bits 0-3 the arrow keys (left, up, right, down) held when asked, bit 4 a
// typed key waiting when asked. The end's state is its outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/screen.h"

namespace con {

inline constexpr int kRunFormat = 1;
// A whole run is a few KB; anything far larger is not ours.
inline constexpr size_t kMaxRunFileBytes = 4 * 1024 * 1024;

enum class RunOutcome : uint8_t { Unfinished = 0, Won = 1, Quit = 2 };
std::string_view OutcomeName(RunOutcome o);

struct RunHeader {
  int format = kRunFormat;
  std::string version;  // the game's version that recorded it
  std::string mode;     // the play mode's name, never the code typed
  uint32_t seed = 0;
  bool wide = false;    // drawn with two-column box glyphs
  std::string lang = "zh";  // the language of the texts shown (a file without the field: zh)
};

// What the end of a run says about it.
struct RunSummary {
  RunOutcome outcome = RunOutcome::Unfinished;
  int waves = 0;   // waves reached, 1 to 8
  int frames = 0;  // frames played, retries included
  int deaths = 0;  // attempts lost
};

// One step of a run: what ended a stretch of key asks, and the answers.
struct RunStep {
  enum Kind : uint8_t { Sleep = 0, Key = 2, WaitAny = 3, Check = 4 } kind = Sleep;
  uint8_t state = 0;
  uint32_t value = 0;  // Key: the key + 1; Check: the screen's hash
};

struct RunFile {
  RunHeader header;
  std::vector<RunStep> steps;
  bool ended = false;  // an end step closed the run
  RunSummary summary;  // valid when ended
  // Empty when the file is whole; else what is wrong, for "FILE: what".
  // Steps before the damage are kept: a cut file replays up to the cut.
  std::string problem;
  bool readable = false;  // the header was read: there is something to replay
};

// Parses a run file's bytes; never throws, whatever the bytes.
RunFile ReadRun(std::string_view bytes);

// The header line (with its CRC and newline).
std::string HeaderLine(const RunHeader& h);

// FNV-1a over every cell's glyph and colour.
uint32_t ScreenHash(const Screen& s);

// Encodes steps into blocks. Sleeps with the same answers are kept back and
// written as one step.
class RunEncoder {
 public:
  explicit RunEncoder(const RunHeader& h);
  // The header line; the first bytes of the file.
  const std::string& Header() const { return header_; }
  void Add(RunStep step);
  void End(const RunSummary& s);
  // The steps since the last call as one block (empty when there are none).
  std::string TakeBlock();
  // The block that would end the run now with `s`, into `out` (which keeps
  // its room from one closing to the next); changes nothing. With
  // `then_sleep` (the answers of the stretch it ends), after one more sleep.
  void Closing(const RunSummary& s, std::string& out, int then_sleep = -1) const;
  // Bytes handed out so far, the header included.
  size_t Size() const { return size_; }

 private:
  void PutRun();
  std::string header_, payload_;
  uint32_t crc_ = 0;
  size_t size_ = 0;
  uint8_t run_state_ = 0;
  uint32_t run_count_ = 0;
};

// Where recorded bytes go: appended as the run goes, the end marked at its end.
class RunSink {
 public:
  virtual ~RunSink() = default;
  virtual void Append(std::string_view bytes) = 0;
  // Everything appended so far should survive the process being killed.
  virtual void Flush() = 0;
  // The run has ended with `outcome`; `last` holds its last bytes (the end
  // mark), written as part of the close.
  virtual void Close(RunOutcome outcome, std::string_view last) = 0;
  // The bytes that would end the run as quit now: kept for a signal that
  // ends the game before the run ends.
  virtual void Prepare(std::string_view /*closing*/) {}
};

}  // namespace con
