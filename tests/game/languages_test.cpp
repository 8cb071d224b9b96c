// The language changes the glyphs of the texts and nothing else: the same
// seed and keys play the same run in Chinese and in English, frame by frame;
// a run kept in English replays and verifies in English.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "console/runs/files.h"
#include "game/runs.h"
#include "support/recorded.h"

namespace {

using game::Lang;
using testing_support::AnsweringBackend;
using testing_support::Recorded;
using testing_support::RecordRun;
using testing_support::Stop;

// What the rules hold after one sleep: the wave, frame, hit points and the
// whole part of the store in use, folded into one number.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  template <typename T>
  void Mix(const T& v) {
    unsigned char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    for (unsigned char c : b) h = (h ^ c) * 1099511628211ull;
  }
};
uint64_t StateOf(const game::Game& g) {
  Digest d;
  for (int v : {g.Win, g.T, g.D, g.Blomax, g.Bblo, g.Ren, g.Exp, g.Lv, g.Boss, g.Bwhat1, g.Bwhat2,
                g.Bwhat3, g.bl, g.br})
    d.Mix(v);
  for (float v : {g.Blo, g.X, g.Y, g.Vx, g.Vy, g.Bx1, g.By1, g.Bx2, g.By2, g.Bx3, g.By3}) d.Mix(v);
  for (int i = g.bl; i <= g.br; ++i) {
    const game::Obj& o = g.B[i];
    for (float v : {o.x, o.y, o.vx, o.vy}) d.Mix(v);
    for (int v : {o.kind, o.hit, o.age, o.mode, o.live}) d.Mix(v);
    d.Mix(o.aux);
  }
  return d.h;
}

struct Played {
  game::RunEnd end{};
  bool capped = false;
  std::vector<uint64_t> states;  // after every sleep
  bool taunted = false, offered = false, lost = false;
  bool english_offer = false, english_banner = false;
};

// Answers the talent offers, and notes which English texts it was shown.
struct Watching : AnsweringBackend {
  void Present(const con::Screen& s) override {
    AnsweringBackend::Present(s);
    for (int l = 0; l < con::kLines; ++l) {
      const std::string line = s.LineText(l);
      if (line.find("Change? (y/n)") != std::string::npos) english_offer = true;
      for (const char* word : {"BEST", "MONSTER", "TREMBLE", "KNEEL", "PIG"})
        if (line.find(word) != std::string::npos) english_banner = true;
    }
  }
  int ReadKey() override {
    if (offer) offered = true;
    return AnsweringBackend::ReadKey();
  }
  bool offered = false, english_offer = false, english_banner = false;
};

const std::string kTalents = "yn";  // taken, then declined, in turn

// A practice run (the talent offer at every wave start, then 666 hit points)
// with the arrow keys held and released at random, the offers taken; it stops
// a while after it has been through an offer, a loss and boss 3's taunt.
Played Play(Lang lang, uint32_t seed, int frame_cap) {
  Watching backend;
  backend.talents = kTalents;
  con::Console console(backend);
  console.Seed(seed);
  auto game = std::make_unique<game::Game>(console);
  game::Game& g = *game;
  g.texts = &game::TextsIn(lang);
  g.StartValues();
  Played p;
  std::mt19937 keys(seed);
  int frames = 0, last_t = -1, after_all = 0;
  backend.on_sleep = [&](int) {
    p.states.push_back(StateOf(g));
    p.taunted = p.taunted || g.Bwhat3 == 11;
    p.lost = p.lost || g.D > 0;
    if (p.taunted && p.lost && backend.offered && ++after_all > 300) throw Stop();
    const auto r = keys();
    const auto key = static_cast<con::Key>(r % 4);
    if (r % 7 == 0) backend.Hold(key);
    if (r % 5 == 0) backend.Release(key);
    if (g.T != last_t) ++frames;
    last_t = g.T;
    if (frames > frame_cap) throw Stop();
  };
  backend.TypeLine("Bluntwater deck");
  try {
    p.end = g.Main([seed] { return seed; });
  } catch (const Stop&) {
    p.capped = true;
  }
  p.offered = backend.offered;
  p.english_offer = backend.english_offer;
  p.english_banner = backend.english_banner;
  return p;
}

TEST(Languages, TheSameKeysPlayTheSameRunInChineseAndInEnglish) {
  const uint32_t seed = 4;
  const Played zh = Play(Lang::Zh, seed, 30000), en = Play(Lang::En, seed, 30000);
  // The run goes where the texts differ most: talent offers, a lost wave
  // played again, boss 3's taunt banner.
  EXPECT_TRUE(zh.offered && zh.lost && zh.taunted)
      << "seed " << seed << " no longer reaches an offer, a loss and the taunt";
  EXPECT_TRUE(en.offered) << "the English offer went unanswered";
  EXPECT_TRUE(en.english_offer && en.english_banner) << "the English run showed no English offer or banner";
  size_t same = 0;
  while (same < zh.states.size() && same < en.states.size() && zh.states[same] == en.states[same]) ++same;
  EXPECT_EQ(same, zh.states.size()) << "the state after sleep " << same << " differs";
  EXPECT_EQ(zh.states.size(), en.states.size());
  EXPECT_EQ(zh.capped, en.capped);
  EXPECT_EQ(zh.end, en.end);
  std::cout << "seed " << seed << ": " << zh.states.size() << " sleeps alike in both languages\n";
}

// A run kept in English says so in its header and verifies screen for screen
// in English; shown in Chinese it plays to the same end, its screens unchecked.
TEST(Languages, ARunKeptInEnglishReplaysInEnglish) {
  const Recorded rec = RecordRun("Bluntwater deck", 4, "yn", "\r", 3000, "test", Lang::En);
  const con::RunFile run = con::ReadRun(rec.bytes);
  ASSERT_EQ(run.problem, "");
  EXPECT_EQ(run.header.lang, "en");
  const game::ReplayResult own = game::Replay(run);
  EXPECT_TRUE(own.ok) << own.problem;
  const game::ReplayResult zh = game::Replay(run, nullptr, nullptr, {}, {}, Lang::Zh);
  EXPECT_TRUE(zh.ok) << zh.problem;
  EXPECT_EQ(zh.got.frames, own.got.frames);
  // With the language field lost, the file is taken as Chinese: its English
  // screens no longer match.
  con::RunFile as_chinese = run;
  as_chinese.header.lang = "zh";
  const game::ReplayResult wrong = game::Replay(as_chinese);
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.problem.find("screen differs"), std::string::npos) << wrong.problem;
}

TEST(Languages, ARunFileWithoutTheFieldIsChinese) {
  const std::string path = std::string(FLIPSIDE_TESTS_DIR) + "/e2e/data/immortal_win.run";
  const con::RunFile run = con::ReadRun(con::ReadSmallFile(path, con::kMaxRunFileBytes).text);
  ASSERT_EQ(run.problem, "");
  EXPECT_EQ(game::RunLang(run.header), Lang::Zh);
  // And a new file records the field, which an older reader skips.
  con::RunHeader h{.version = "1", .mode = "normal", .seed = 7, .lang = "en"};
  const std::string line = con::HeaderLine(h);
  EXPECT_NE(line.find(" lang=en "), std::string::npos) << line;
  EXPECT_EQ(con::ReadRun(line).header.lang, "en");
}

}  // namespace
