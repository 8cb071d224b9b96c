// Recording and replay at the backend seam: a backend that wraps another
// and writes down every answer the rules got, and one that gives those
// answers back from a run file (the format is in format.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/runs/format.h"
#include "console/screen.h"

namespace con {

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
  // How far the run has come, for the end a signal may bring at any moment:
  // asked at every sleep and key wait; `sleep_ms` > 0: as it will stand
  // after the sleep of that length about to begin.
  std::function<RunSummary(int sleep_ms)> progress;
  // The time in milliseconds on a steady clock, when the run is played in
  // real time: the file is then handed over at most kFlushMs apart however
  // long the frames' own work takes beside their sleeps.
  std::function<int64_t()> clock;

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
  bool WriteDue(int slept_ms);
  void Prepare(int sleep_ms = 0);
  Backend& inner_;
  RunSink* sink_ = nullptr;
  std::unique_ptr<RunEncoder> enc_;
  const Screen* shown_ = nullptr;
  std::string closing_;  // the closing last prepared
  uint8_t asked_ = 0, state_ = 0;
  int sleeps_ = 0, unwritten_ms_ = 0;
  int64_t written_at_ = 0, slept_at_ = 0;  // clock times of the last write and sleep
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
