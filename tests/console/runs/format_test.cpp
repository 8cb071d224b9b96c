// The run file's reader: whatever the bytes, one clear problem and never a
// crash; and the recorder's answers are what the game was told.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/headless.h"
#include "console/runs/recording.h"

namespace {

using con::RunStep;

struct Sink : con::RunSink {
  void Append(std::string_view b) override { bytes += b; }
  void Flush() override {}
  void Close(con::RunOutcome, std::string_view last) override { bytes += last; }
  std::string bytes;
};

// A small run: a few sleeps with keys, a typed key, a wait, and its end.
std::string SmallRun() {
  con::HeadlessBackend inner;
  con::RecordingBackend rec(inner);
  Sink sink;
  rec.Start({.version = "1.2.3", .mode = "normal", .seed = 42, .wide = true}, &sink);
  inner.HoldDuring(con::Key::Up, 100, 300);
  for (int k = 0; k < 200; ++k) {
    rec.KeyHeld(con::Key::Up);
    rec.KeyWaiting();
    rec.Sleep(50);
  }
  inner.Type('y', inner.Now());
  rec.KeyWaiting();
  rec.ReadKey();
  inner.Type(' ', inner.Now());
  rec.WaitAnyKey();
  rec.Finish({con::RunOutcome::Won, 8, 200, 1});
  return sink.bytes;
}

TEST(RunFile, WhatWasRecordedReadsBack) {
  const con::RunFile run = con::ReadRun(SmallRun());
  ASSERT_EQ(run.problem, "");
  EXPECT_EQ(run.header.version, "1.2.3");
  EXPECT_EQ(run.header.mode, "normal");
  EXPECT_EQ(run.header.seed, 42u);
  EXPECT_TRUE(run.header.wide);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.summary.outcome, con::RunOutcome::Won);
  EXPECT_EQ(run.summary.frames, 200);
  EXPECT_EQ(run.summary.deaths, 1);
  int sleeps = 0, held = 0, checks = 0;
  for (const RunStep& s : run.steps) {
    sleeps += s.kind == RunStep::Sleep;
    held += s.kind == RunStep::Sleep && (s.state & 2);
    checks += s.kind == RunStep::Check;
  }
  EXPECT_EQ(sleeps, 200);
  EXPECT_EQ(held, 4);  // ↑ asked at 100, 150, 200 and 250 ms
  EXPECT_EQ(checks, 0);  // nothing was presented
  ASSERT_GE(run.steps.size(), 2u);
  const RunStep& key = run.steps[run.steps.size() - 2];
  EXPECT_EQ(key.kind, RunStep::Key);
  EXPECT_EQ(key.value, 'y' + 1u);
  EXPECT_EQ(key.state, 1u << 4);  // the key was waiting when asked
  EXPECT_EQ(run.steps.back().kind, RunStep::WaitAny);
}

// Within a stretch between two sleeps the first answer stands: a replay has
// one answer per key per frame to give back.
TEST(RunFile, TheFirstAnswerOfAFrameStands) {
  con::HeadlessBackend inner;
  con::RecordingBackend rec(inner);
  Sink sink;
  rec.Start({.version = "1", .mode = "normal"}, &sink);
  EXPECT_FALSE(rec.KeyHeld(con::Key::Left));
  inner.Hold(con::Key::Left);
  EXPECT_FALSE(rec.KeyHeld(con::Key::Left));
  rec.Sleep(10);
  EXPECT_TRUE(rec.KeyHeld(con::Key::Left));
}

std::string Problem(std::string_view bytes) { return con::ReadRun(bytes).problem; }

TEST(RunFile, EveryKindOfBadFileGetsOneClearProblem) {
  const std::string good = SmallRun();
  const size_t header_end = good.find('\n') + 1;
  std::string flipped_block = good;
  flipped_block[header_end + 3] ^= 0x01;
  std::string flipped_header = good;
  flipped_header[20] ^= 0x01;
  std::string newer = good;
  newer[13] = '2';  // the format number
  const struct {
    std::string bytes;
    const char* problem;
    bool readable;
  } cases[] = {
      {"", "empty file", false},
      {"flipside-r", "cut short inside its header", false},
      {good.substr(0, 30), "cut short inside its header", false},
      {"GIF89a\x01\x02", "not a Flipside run file", false},
      {"#!/bin/sh\nrm -rf /\n", "not a Flipside run file", false},
      {newer, "made by a newer Flipside (run format 2; this one reads format 1)", false},
      {"flipside-run 99999999999999999999 x\n", "damaged header", false},
      {flipped_header, "damaged header (checksum)", false},
      {good.substr(0, header_end), "ends without its end mark (cut short, or the game was killed)", true},
      {good.substr(0, good.size() - 1), "cut short at byte", true},
      {flipped_block, "damaged at byte", true},
      {good + "\x1e", "bytes after the end of the run at byte", true},
      {good + good.substr(header_end), "bytes after the end of the run at byte", true},
      {good.substr(0, header_end) + "\x1e\xff\xff\xff\xff\xff\xff", "damaged at byte", true},
      {good.substr(0, header_end) + std::string("\x1e\x10", 2) + "abc", "cut short at byte", true},
  };
  for (const auto& c : cases) {
    const con::RunFile run = con::ReadRun(c.bytes);
    EXPECT_TRUE(run.problem.starts_with(c.problem)) << c.problem << " / " << run.problem;
    EXPECT_EQ(run.readable, c.readable) << c.problem;
    EXPECT_EQ(run.problem.find('\n'), std::string::npos);
  }
}

// Each block continues the checksum of the one before: blocks cannot be
// swapped or dropped unnoticed.
TEST(RunFile, BlocksAreChained) {
  con::RunEncoder enc({.version = "1", .mode = "normal"});
  enc.Add({RunStep::Key, 0, 'a' + 1});
  const std::string one = enc.TakeBlock();
  enc.Add({RunStep::Key, 0, 'b' + 1});
  const std::string two = enc.TakeBlock();
  enc.End({con::RunOutcome::Quit, 1, 0, 0});
  const std::string end = enc.TakeBlock();
  EXPECT_EQ(Problem(enc.Header() + one + two + end), "");
  EXPECT_TRUE(Problem(enc.Header() + two + one + end).starts_with("damaged at byte"));
  EXPECT_TRUE(Problem(enc.Header() + one + end).starts_with("damaged at byte"));
}

}  // namespace

// Played in real time, the file is handed over at most a second apart
// however long the frames' own work takes beside their sleeps (a game
// killed outright loses at most that): frames of one sleep and some work,
// on a clock the test moves.
TEST(RunFile, WhatIsPlayedIsHandedOverAtMostASecondApart) {
  struct Frames {
    int sleep_ms, work_ms, more_work_ms;  // work: from work_ms to work_ms + more_work_ms
  };
  for (const Frames f : {Frames{20, 5, 0}, Frames{16, 30, 0}, Frames{50, 0, 0}, Frames{20, 0, 12},
                         Frames{20, 180, 20}}) {
    SCOPED_TRACE(std::to_string(f.sleep_ms) + " ms sleeps, " + std::to_string(f.work_ms) + "+" +
                 std::to_string(f.more_work_ms) + " ms work");
    int64_t now = 0;
    struct TimedSink : Sink {
      explicit TimedSink(const int64_t& now) : now(now) {}
      void Flush() override { at.push_back(now); }
      const int64_t& now;
      std::vector<int64_t> at;
    } sink(now);
    con::HeadlessBackend inner;
    inner.on_sleep = [&](int ms) { now += ms; };
    con::RecordingBackend rec(inner);
    rec.clock = [&] { return now; };
    rec.Start({.version = "1", .mode = "normal", .seed = 1}, &sink);
    for (int frame = 0; frame < 2000; ++frame) {
      now += f.work_ms + (f.more_work_ms ? frame * 7 % (f.more_work_ms + 1) : 0);
      rec.KeyHeld(con::Key::Up);
      rec.Sleep(f.sleep_ms);
    }
    sink.at.push_back(now);  // a kill now loses what came after the last hand-over
    int64_t longest = 0;
    for (size_t i = 1; i < sink.at.size(); ++i) longest = std::max(longest, sink.at[i] - sink.at[i - 1]);
    EXPECT_LE(longest, con::RecordingBackend::kFlushMs);
    // And not much more often: a write costs a system call.
    EXPECT_LT(sink.at.size(), static_cast<size_t>(now / 500 + 2));
  }
}
