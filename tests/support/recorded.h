// Whole runs recorded headless, with keys pressed at random and answers to
// every prompt, as the recording backend writes them to a run file.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/headless.h"
#include "console/runs/recording.h"
#include "game/game.h"
#include "game/runs.h"

namespace testing_support {

// Keeps the bytes in memory.
struct MemorySink : con::RunSink {
  void Append(std::string_view b) override { bytes += b; }
  void Flush() override { ++flushes; }
  void Close(con::RunOutcome o, std::string_view last) override {
    bytes += last;
    closed = o;
  }
  std::string bytes;
  int flushes = 0;
  con::RunOutcome closed = con::RunOutcome::Unfinished;
};

// Answers a key wait with nothing typed: the talent offer from `talents`,
// any other prompt (the custom mode's numbers) from `answers`, each over and
// over.
struct AnsweringBackend : con::HeadlessBackend {
  std::string answers = "\r", talents = "n";
  size_t next = 0, next_talent = 0;
  bool offer = false;  // the talent offer is on the screen
  void Present(const con::Screen& s) override {
    const std::string line = s.LineText(16);
    offer = false;
    for (game::Lang lang : {game::Lang::Zh, game::Lang::En})
      offer = offer || line.find(game::TextsIn(lang)[game::Text::ChangeTalent]) != std::string::npos;
  }
  int ReadKey() override {
    if (KeyWaiting()) return HeadlessBackend::ReadKey();
    // A prompt that takes none of the answers would wait for ever.
    if (next + next_talent > 100000) throw std::runtime_error("no answer fits the prompt");
    if (offer) return static_cast<unsigned char>(talents[next_talent++ % talents.size()]);
    return static_cast<unsigned char>(answers[next++ % answers.size()]);
  }
};

// Hashes every screen presented; passes nothing else on.
struct HashingBackend : con::HeadlessBackend {
  void Present(const con::Screen& s) override { hashes.push_back(con::ScreenHash(s)); }
  std::vector<uint32_t> hashes;
};

struct Stop : std::runtime_error {
  Stop() : std::runtime_error("frame cap") {}
};

// A game whose run a RunKeeper keeps in `dir`, on a headless console with
// "Pelican mist" typed at the prompt.
struct KeptGame {
  explicit KeptGame(const std::string& dir)
      : keeper(inner, dir, "test", false), console(keeper.backend()), g(std::make_unique<game::Game>(console)) {
    keeper.Attach(*g);
    inner.TypeLine("Pelican mist");
  }
  // Plays with `seed` until the game ends, or until inner.on_sleep throws
  // Stop (true then).
  bool PlayUntilStopped(uint32_t seed) {
    try {
      g->Main([&] {
        keeper.Begin(seed);
        return seed;
      });
    } catch (const Stop&) {
      return true;
    }
    return false;
  }
  con::HeadlessBackend inner;
  game::RunKeeper keeper;
  con::Console console;
  std::unique_ptr<game::Game> g;
};

// Hashes every screen presented (what the player saw), then passes every
// call on to `b`.
struct HashingTee : con::Backend {
  explicit HashingTee(con::Backend& b) : b(b) {}
  void Present(const con::Screen& s) override {
    hashes.push_back(con::ScreenHash(s));
    b.Present(s);
  }
  void Sleep(int ms) override { b.Sleep(ms); }
  bool KeyHeld(con::Key k) override { return b.KeyHeld(k); }
  bool KeyWaiting() override { return b.KeyWaiting(); }
  int ReadKey() override { return b.ReadKey(); }
  void WaitAnyKey() override { b.WaitAnyKey(); }
  con::Backend& b;
  std::vector<uint32_t> hashes;
};

struct Recorded {
  std::string bytes;            // the run file
  std::vector<uint32_t> hashes;  // every screen presented while it was played
  con::RunSummary summary;
};

// Plays a run with `code` and `seed`: arrow keys held and released at random,
// a pause now and then, `talents` at the talent offers and `answers` at the
// other prompts. A run not won within `frame_cap` frames is quit there.
inline Recorded RecordRun(const std::string& code, uint32_t seed, const std::string& talents,
                          const std::string& answers, int frame_cap,
                          const std::string& version = "test", game::Lang lang = game::Lang::Zh) {
  AnsweringBackend inner;
  inner.talents = talents;
  inner.answers = answers;
  HashingTee tee(inner);
  con::RecordingBackend rec(tee);
  con::Console console(rec);
  auto game = std::make_unique<game::Game>(console);
  game::Game& g = *game;
  g.texts = &game::TextsIn(lang);
  MemorySink sink;
  game::RunTally tally;
  std::mt19937 keys(seed);
  rec.after_sleep = [&](int ms) { tally.Observe(g, ms); };
  inner.on_sleep = [&](int) {
    const auto r = keys();
    const auto key = static_cast<con::Key>(r % 4);
    if (r % 7 == 0) inner.Hold(key);
    if (r % 5 == 0) inner.Release(key);
    if (r % 997 == 0) {
      inner.Type(' ', inner.Now());
      inner.Type('x', inner.Now());
    }
    if (tally.frames >= frame_cap) throw Stop();
  };
  inner.TypeLine(code);
  auto seed_now = [&] {
    rec.Start({.version = version,
               .mode = game::ModeName(g.codes.Match(g.code)),
               .seed = seed,
               .lang = std::string(game::LangName(lang))},
              &sink);
    return seed;
  };
  con::RunOutcome outcome = con::RunOutcome::Quit;
  try {
    if (g.Main(seed_now) == game::RunEnd::Win) outcome = con::RunOutcome::Won;
  } catch (const Stop&) {
  }
  rec.Finish(tally.Summary(outcome));
  return {sink.bytes, tee.hashes, tally.Summary(outcome)};
}

}  // namespace testing_support
