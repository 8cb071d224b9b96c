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
  // its room from one closing to the next); changes nothing.
  void Closing(const RunSummary& s, std::string& out) const;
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
  // The run has ended with `outcome` (its last bytes appended).
  virtual void Close(RunOutcome outcome) = 0;
  // The bytes that would end the run as quit now: kept for a signal that
  // ends the game before the run ends.
  virtual void Prepare(std::string_view /*closing*/) {}
};

// Records a run at the backend seam: passes every call through to `inner`
// and writes down each answer the rules got. Nothing is written until Start
// (the access code is typed before it and never kept). Within one stretch
// between sleeps and key waits, an arrow key or the typed-key test is asked
// of `inner` once and the first answer stands for the stretch, so a replay
// can give the same answers.
class RecordingBackend : public Backend {
 public:
  explicit RecordingBackend(Backend& inner) : inner_(inner) {}

  // Begins writing to `sink`.
  void Start(const RunHeader& h, RunSink* sink);
  // Ends the run: the end step, the last block, the sink closed. Once only.
  void Finish(const RunSummary& s);
  bool Started() const { return sink_ != nullptr; }
  size_t BytesWritten() const { return enc_ ? enc_->Size() : 0; }

  // Called after every sleep with its length (the rules' state can be looked
  // at there).
  std::function<void(int ms)> after_sleep;
  // How far the run has come, for the end a signal may bring at any moment;
  // asked after every step.
  std::function<RunSummary()> progress;

  void Present(const Screen& screen) override;
  void Sleep(int ms) override;
  bool KeyHeld(Key key) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void WaitAnyKey() override;
  void SetCursorVisible(bool on) override { inner_.SetCursorVisible(on); }

  // Sleeps between screen hashes, and the most play time kept back unwritten.
  static constexpr int kCheckEvery = 32;
  static constexpr int kFlushMs = 1000;

 private:
  void Step(RunStep::Kind kind, uint32_t value);
  void Write();
  void Prepare();
  Backend& inner_;
  RunSink* sink_ = nullptr;
  std::unique_ptr<RunEncoder> enc_;
  const Screen* shown_ = nullptr;
  std::string closing_;  // the closing last prepared
  uint8_t asked_ = 0, state_ = 0;
  int sleeps_ = 0, unwritten_ms_ = 0;
};

// A replay that cannot go on: the game asked for something other than what
// the file holds, or the file has no more steps.
struct ReplayStop : std::runtime_error {
  // Diverged: the game asked other than the file says; CutShort: the file has
  // no more steps and no end mark; Quit: the player quit the run here;
  // Stopped: the viewer stopped the replay.
  enum Why { Diverged, CutShort, Quit, Stopped } why;
  int step;  // steps taken when it stopped
  ReplayStop(Why w, int at, const std::string& what)
      : std::runtime_error(what), why(w), step(at) {}
};

// Paces a replay and takes its viewer's keys; null plays at once.
struct ReplayPacer {
  virtual ~ReplayPacer() = default;
  // Called at every sleep of the rules; may throw ReplayStop (Stopped).
  virtual void Wait(int ms) = 0;
};

// Gives back the answers of a run file. Answers `code` (and Enter) at the
// access-code prompt first, then the file's steps; presents on `view` (null:
// nowhere).
class ReplayBackend : public Backend {
 public:
  ReplayBackend(const RunFile& run, std::string code, Backend* view = nullptr,
                ReplayPacer* pacer = nullptr);

  // Steps taken and steps in the file.
  int Taken() const { return next_; }
  int Total() const { return static_cast<int>(run_.steps.size()); }
  // Sleeps taken so far.
  int Sleeps() const { return sleeps_; }
  // True once every step has been given back.
  bool Done() const { return next_ >= Total(); }
  // Presents the last screen again (the overlay may have changed).
  void Refresh() {
    if (shown_) Present(*shown_);
  }

  // Called after every sleep with its length (the rules' state can be looked
  // at there).
  std::function<void(int ms)> after_sleep;
  // Called before every present: a last word on the screen the viewer sees.
  std::function<void(Screen&)> overlay;
  // False: the recorded screen hashes are stepped over unchecked (the run is
  // shown in another language than it was played in).
  bool check_screens = true;

  void Present(const Screen& screen) override;
  void Sleep(int ms) override;
  bool KeyHeld(Key key) override;
  bool KeyWaiting() override;
  int ReadKey() override;
  void WaitAnyKey() override;
  void SetCursorVisible(bool on) override {
    if (view_) view_->SetCursorVisible(on);
  }

 private:
  const RunStep& Expect(RunStep::Kind kind, const char* what);
  const RunStep& Peek();
  const RunFile& run_;
  std::string code_;
  size_t code_at_ = 0;
  Backend* view_;
  ReplayPacer* pacer_;
  int next_ = 0, sleeps_ = 0;
  const Screen* shown_ = nullptr;
  Screen mirror_;
  uint64_t mirrored_version_ = 0, mirrored_id_ = 0;
};

}  // namespace con
