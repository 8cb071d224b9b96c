#include "console/runs/recording.h"

namespace con {

// ---- recording ----

void RecordingBackend::Start(const RunHeader& h, RunSink* sink) {
  enc_ = std::make_unique<RunEncoder>(h);
  sink_ = sink;
  sink_->Append(enc_->Header());
  sink_->Flush();
  if (clock) written_at_ = slept_at_ = clock();
  Prepare();
}

void RecordingBackend::Finish(const RunSummary& s) {
  if (!sink_) return;
  enc_->End(s);
  sink_->Close(s.outcome, enc_->TakeBlock());
  sink_ = nullptr;
}

void RecordingBackend::Write() {
  const std::string block = enc_->TakeBlock();
  if (!block.empty()) sink_->Append(block);
  sink_->Flush();
  unwritten_ms_ = 0;
  if (clock) written_at_ = clock();
  Prepare();
}

// After a sleep: whether to write now, so that what is played is handed over
// at most kFlushMs apart. On a clock, a frame is its sleep and the rules'
// work before it: the write comes while two more frames as long as the last
// would still fit, so a slower frame after it keeps within the time too.
bool RecordingBackend::WriteDue(int slept_ms) {
  unwritten_ms_ += slept_ms;
  if (unwritten_ms_ >= kFlushMs) return true;
  if (!clock) return false;
  const int64_t now = clock();
  const int64_t frame = now - slept_at_;
  slept_at_ = now;
  return now - written_at_ + 2 * frame >= kFlushMs;
}

void RecordingBackend::Step(RunStep::Kind kind, uint32_t value) {
  enc_->Add({kind, state_, value});
  asked_ = state_ = 0;
}

void RecordingBackend::Prepare(int sleep_ms) {
  if (!sink_ || !progress) return;
  // Into the same buffer every time: at every sleep, no allocation.
  enc_->Closing(progress(sleep_ms), closing_, sleep_ms > 0 ? state_ : -1);
  sink_->Prepare(closing_);
}

void RecordingBackend::Present(const Screen& screen) {
  shown_ = &screen;
  inner_.Present(screen);
}

void RecordingBackend::Sleep(int ms) {
  // A signal that ends the game during the sleep (where it spends its time)
  // ends the run after it, with the answers of the frame it follows: the
  // player has seen that frame, and its replay ends on it too.
  if (ms > 0) Prepare(ms);
  try {
    inner_.Sleep(ms);
  } catch (...) {
    // The run ends in the sleep (the terminal hung up): it counts as slept,
    // as for a signal, so that the run's end follows the frame last shown.
    if (after_sleep) after_sleep(ms);
    if (sink_) Step(RunStep::Sleep, 0);
    throw;
  }
  // The run's progress counts this sleep before a write prepares closing
  // bytes: those must tell the frames the file holds.
  if (after_sleep) after_sleep(ms);
  if (sink_) {
    Step(RunStep::Sleep, 0);
    if (++sleeps_ % kCheckEvery == 0 && shown_) enc_->Add({RunStep::Check, 0, ScreenHash(*shown_)});
    if (WriteDue(ms)) Write();
  }
  if (ms <= 0) Prepare();
}

bool RecordingBackend::KeyHeld(Key key) {
  if (!sink_) return inner_.KeyHeld(key);
  const uint8_t bit = static_cast<uint8_t>(1u << static_cast<int>(key));
  if (!(asked_ & bit)) {
    asked_ |= bit;
    if (inner_.KeyHeld(key)) state_ |= bit;
  }
  return state_ & bit;
}

bool RecordingBackend::KeyWaiting() {
  if (!sink_) return inner_.KeyWaiting();
  constexpr uint8_t bit = 1u << 4;
  if (!(asked_ & bit)) {
    asked_ |= bit;
    if (inner_.KeyWaiting()) state_ |= bit;
  }
  return state_ & bit;
}

int RecordingBackend::ReadKey() {
  // The wait may be long (a pause, the talent offer): what came before is
  // written first.
  if (sink_) Write();
  const int key = inner_.ReadKey();
  if (sink_) Step(RunStep::Key, static_cast<uint32_t>(key < 0 ? 0 : key + 1));
  Prepare();
  return key;
}

void RecordingBackend::WaitAnyKey() {
  if (sink_) Write();
  inner_.WaitAnyKey();
  if (sink_) Step(RunStep::WaitAny, 0);
  Prepare();
}

// ---- replay ----

ReplayBackend::ReplayBackend(const RunFile& run, std::string code, Backend* view, ReplayPacer* pacer)
    : run_(run), code_(std::move(code)), view_(view), pacer_(pacer) {
  code_ += '\r';
}

const RunStep& ReplayBackend::Peek() {
  if (next_ >= Total()) {
    if (run_.ended && run_.summary.outcome == RunOutcome::Quit)
      throw ReplayStop(ReplayStop::Quit, next_, "the run was quit here");
    if (run_.ended)
      throw ReplayStop(ReplayStop::Diverged, next_, "the game goes on after the run's recorded end");
    throw ReplayStop(ReplayStop::CutShort, next_, "the recording ends here");
  }
  return run_.steps[static_cast<size_t>(next_)];
}

const RunStep& ReplayBackend::Expect(RunStep::Kind kind, const char* what) {
  const RunStep& s = Peek();
  if (s.kind != kind) {
    static constexpr const char* kNames[] = {"a sleep", "", "a typed key", "a wait for a key", "a screen check"};
    throw ReplayStop(ReplayStop::Diverged, next_,
                     std::string("the game asked for ") + what + " where the run has " + kNames[s.kind]);
  }
  ++next_;
  return s;
}

void ReplayBackend::Present(const Screen& screen) {
  shown_ = &screen;
  if (!view_) return;
  if (!overlay) {
    view_->Present(screen);
    return;
  }
  // The viewer sees a copy with the replay's own line on it; only the rows
  // the game changed are copied.
  const bool all = screen.Id() != mirrored_id_;
  for (int l = 0; l < kLines; ++l) {
    if (!all && screen.RowVersion(l) <= mirrored_version_ && l != kLines - 1) continue;
    std::string glyph;
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = screen.At(l, c);
      if (cell.cont) continue;
      glyph.clear();
      AppendUtf8(glyph, cell.ch);
      mirror_.MoveTo(l, c);
      mirror_.SetAttr(cell.attr);
      mirror_.Write(glyph);
    }
  }
  mirrored_id_ = screen.Id();
  mirrored_version_ = screen.Version();
  overlay(mirror_);
  mirror_.MoveTo(screen.CursorLine(), screen.CursorCol());
  view_->Present(mirror_);
  mirror_.ClearDirty();
}

void ReplayBackend::Sleep(int ms) {
  Expect(RunStep::Sleep, "a sleep");
  ++sleeps_;
  if (next_ < Total() && run_.steps[static_cast<size_t>(next_)].kind == RunStep::Check) {
    const uint32_t recorded = run_.steps[static_cast<size_t>(next_)].value;
    if (check_screens && shown_ && ScreenHash(*shown_) != recorded)
      throw ReplayStop(ReplayStop::Diverged, next_, "the screen differs from the recorded one");
    ++next_;
  }
  if (after_sleep) after_sleep(ms);
  if (pacer_) pacer_->Wait(ms);
}

bool ReplayBackend::KeyHeld(Key key) {
  if (code_at_ < code_.size()) return false;
  return Peek().state & (1u << static_cast<int>(key));
}

bool ReplayBackend::KeyWaiting() {
  if (code_at_ < code_.size()) return false;
  return Peek().state & (1u << 4);
}

int ReplayBackend::ReadKey() {
  if (code_at_ < code_.size()) return static_cast<unsigned char>(code_[code_at_++]);
  const RunStep& s = Expect(RunStep::Key, "a typed key");
  return s.value == 0 ? kEndOfInput : static_cast<int>(s.value) - 1;
}

void ReplayBackend::WaitAnyKey() { Expect(RunStep::WaitAny, "a wait for a key"); }

}  // namespace con
