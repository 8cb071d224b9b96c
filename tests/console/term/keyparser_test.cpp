// The input parser on byte strings and the held-key rules on a fake clock.
#include "console/term/keyparser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using con::HoldTracker;
using con::Key;
using con::KeyEvent;
using con::KeyParser;
using T = KeyEvent::Type;

std::vector<KeyEvent> Parse(const std::string& bytes, int64_t now = 0) {
  KeyParser p;
  std::vector<KeyEvent> out;
  p.Feed(bytes, now, out);
  return out;
}

// Compact form of events for comparisons: "P:Up", "R:Left", "X:Down", "t:32".
std::string Show(const std::vector<KeyEvent>& events) {
  static const char* kKey[] = {"Left", "Up", "Right", "Down"};
  std::string s;
  for (const KeyEvent& e : events) {
    if (!s.empty()) s += ' ';
    const char* k = kKey[static_cast<int>(e.key)];
    switch (e.type) {
      case T::ArrowPress:
        s += std::string("P:") + k;
        break;
      case T::ArrowRepeat:
        s += std::string("R:") + k;
        break;
      case T::ArrowRelease:
        s += std::string("X:") + k;
        break;
      case T::Typed:
        s += "t:" + std::to_string(e.code);
        break;
      case T::Interrupt:
        s += "INT";
        break;
      case T::Suspend:
        s += "TSTP";
        break;
      case T::Quit:
        s += "QUIT";
        break;
      case T::FocusIn:
        s += "FOCUS+";
        break;
      case T::FocusOut:
        s += "FOCUS-";
        break;
      case T::CursorReport:
        s += "CPR:" + std::to_string(e.row) + "," + std::to_string(e.col);
        break;
      case T::KeyboardFlags:
        s += "FLAGS";
        break;
      case T::DeviceAttributes:
        s += "DA";
        break;
    }
  }
  return s;
}

TEST(KeyParser, SequencesToEvents) {
  struct Case {
    const char* bytes;
    const char* events;
  } cases[] = {
      // Plain arrows from a terminal without the protocol, CSI and SS3 forms.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", "P:Up P:Down P:Right P:Left"},
      {"\x1bOA\x1bOD", "P:Up P:Left"},
      // Keyboard protocol: press, repeat, release; modifiers (shift, ctrl,
      // caps lock 65, num lock 129) do not change which arrow it is.
      {"\x1b[1;1:1A\x1b[1;1:2A\x1b[1;1:3A", "P:Up R:Up X:Up"},
      {"\x1b[1;129:3A\x1b[1;129:2C\x1b[1;65:1D\x1b[1;2B", "X:Up R:Right P:Left P:Down"},
      {"\x1b[1;5:3D", "X:Left"},
      // Text keys: press as plain bytes, releases are never typed keys.
      {" y\x1b[32;1:3u\x1b[121;129:3u", "t:32 t:121"},
      {"\r\x7f\x1b[13;1:3u", "t:13 t:127"},
      // Keys the protocol reports as sequences.
      {"\x1b[99;5u", "INT"},
      {"\x1b[99;133u", "INT"},  // Ctrl+C with num lock
      {"\x1b[122;5u\x1b[92;5u", "TSTP QUIT"},
      {"\x1b[100;5u", "t:4"},  // Ctrl+D: the end of line input
      {"\x1b[27u\x1b[110u\x1b[110;2u", "t:27 t:110 t:78"},
      {"\x1b[97;3u\x1b[57376u", ""},  // Alt+a and F13: no typed key
      // Every key as a code with its event type (flag 8): Backspace, Enter
      // and Tab are typed once, on press (and on repeat), never on release.
      {"\x1b[127u\x1b[127;1:3u\x1b[13u\x1b[13;1:3u\x1b[9u\x1b[9;1:3u", "t:127 t:13 t:9"},
      {"\x1b[127;1:2u\x1b[57441u\x1b[57441;2:3u", "t:127"},  // a repeat; Shift alone
      // The text a key types (flag 16) wins; without it the shifted key
      // (flag 4), then caps lock (65) and caps lock with shift (66).
      {"\x1b[97;;97u\x1b[97:65;2;65u\x1b[49:33;2;33u\x1b[97;;104:105u", "t:97 t:65 t:33 t:104 t:105"},
      {"\x1b[49:33;2u\x1b[98;65u\x1b[98;66u\x1b[97;2u", "t:33 t:66 t:98 t:65"},
      // Keypad keys type their characters; its Enter is Enter.
      {"\x1b[57400;129u\x1b[57414;129u\x1b[57400;129;49u\x1b[57413u", "t:49 t:13 t:49 t:43"},
      {"\x1b[22823;;22823u", "t:229 t:164 t:167"},  // text outside ASCII, as UTF-8
      // Focus, and the answers to the start-up queries.
      {"\x1b[I\x1b[O", "FOCUS+ FOCUS-"},
      {"\x1b[2;3R\x1b[?1u\x1b[?62;22c", "CPR:2,3 FLAGS DA"},
      // Unknown sequences are skipped whole; what follows is still read.
      {"\x1b[15~\x1b[?2026;2$yn\x1b[1;2P\x1b[200~x\x1b[[Aq", "t:110 t:120 t:113"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Show(Parse(c.bytes)), c.events) << testing::PrintToString(c.bytes);
}

TEST(KeyParser, SequencesSplitAcrossReadsWaitForTheirEnd) {
  const std::string all = "a\x1b[1;129:3A\x1b[32;1:3u\x1bOB\x1b[2;2R";
  const std::string whole = Show(Parse(all));
  EXPECT_EQ(whole, "t:97 X:Up P:Down CPR:2,2");
  for (size_t cut = 1; cut < all.size(); ++cut) {
    KeyParser p;
    std::vector<KeyEvent> out;
    p.Feed(all.substr(0, cut), 0, out);
    p.Feed(all.substr(cut), 10, out);
    EXPECT_EQ(Show(out), whole) << "cut at " << cut;
  }
}

TEST(KeyParser, OverlongSequencesAreDroppedWholeHoweverTheyArrive) {
  // Longer than any key: dropped up to and including its final byte, whether
  // it comes in one read or a byte at a time, while what waits stays small;
  // what follows it is read as usual.
  for (const char* head : {"\x1bO", "\x1b[", "\x1b[?", "\x1b[1 "}) {
    const std::string body(10000, head[2] == '1' ? ' ' : '1');
    const std::string all = head + body + "xy\x1bOA";
    EXPECT_EQ(Show(Parse(all)), "t:121 P:Up") << testing::PrintToString(head);
    KeyParser p;
    std::vector<KeyEvent> out;
    p.Feed(head, 0, out);
    for (char b : body + "xy\x1bOA") {
      p.Feed(std::string(1, b), 0, out);
      ASSERT_LE(p.PendingBytes(), 64u) << testing::PrintToString(head);
    }
    EXPECT_EQ(Show(out), "t:121 P:Up") << testing::PrintToString(head);
    EXPECT_FALSE(p.Pending());
  }
  // A foreign byte breaks an over-long sequence off and is read itself.
  for (const std::string cut : {"\x1b[", "\x1bO"}) {
    const std::string all = cut + std::string(100, '2') + "\rq";
    EXPECT_EQ(Show(Parse(all)), "t:13 t:113");
    KeyParser p;
    std::vector<KeyEvent> out;
    p.Feed(all.substr(0, 70), 0, out);
    p.Feed(all.substr(70), 0, out);
    EXPECT_EQ(Show(out), "t:13 t:113");
  }
  // Exactly at the limit: a 64-byte sequence is still read, a 65-byte one is
  // not, for SS3 as for CSI.
  EXPECT_EQ(Show(Parse("\x1bO" + std::string(61, '1') + "A")), "P:Up");
  EXPECT_EQ(Show(Parse("\x1bO" + std::string(62, '1') + "A")), "");
  EXPECT_EQ(Show(Parse("\x1b[" + std::string(56, '0') + "1;1:3A")), "X:Up");
  EXPECT_EQ(Show(Parse("\x1b[" + std::string(57, '0') + "1;1:3A")), "");
}

TEST(KeyParser, TimesAtTheLimitsDoNotOverflow) {
  KeyParser p;
  std::vector<KeyEvent> out;
  p.Feed("\x1b", INT64_MAX, out);
  p.Expire(INT64_MIN, out);  // a clock that went back: not yet
  EXPECT_EQ(Show(out), "");
  p.Expire(INT64_MAX, out);
  p.Feed("\x1b", INT64_MIN, out);
  p.Expire(INT64_MAX, out);
  EXPECT_EQ(Show(out), "t:27 t:27");
  for (bool release_events : {false, true}) {
    HoldTracker h;
    h.SetReleaseEvents(release_events);
    h.Press(Key::Right, INT64_MIN);
    h.Press(Key::Right, INT64_MAX);
    h.Press(Key::Up, INT64_MAX);
    h.Press(Key::Up, INT64_MIN);
    h.NextFrame();
    EXPECT_TRUE(h.Held(Key::Right, INT64_MIN));
    EXPECT_TRUE(h.Held(Key::Up, INT64_MAX));
  }
}

TEST(KeyParser, LoneEscapeIsTheEscapeKeyAfterAShortWait) {
  KeyParser p;
  std::vector<KeyEvent> out;
  p.Feed("\x1b", 100, out);
  p.Expire(100 + KeyParser::kEscWaitMs - 1, out);
  EXPECT_EQ(Show(out), "");
  p.Expire(100 + KeyParser::kEscWaitMs, out);
  EXPECT_EQ(Show(out), "t:27");
  EXPECT_FALSE(p.Pending());
  // ESC and '[' typed by hand, with nothing after them.
  out.clear();
  p.Feed("\x1b[", 500, out);
  p.Expire(600, out);
  EXPECT_EQ(Show(out), "t:27 t:91");
  // Alt+x arrives as ESC x at once.
  EXPECT_EQ(Show(Parse("\x1bx")), "t:27 t:120");
}

// ---------------------------------------------------------------------------
// Held keys. The game polls once per frame (17 to 55 ms) and acts on an up
// or down press only after a poll has seen the key released.

// One frame's poll of a key.
bool Poll(HoldTracker& h, Key key, int64_t t) {
  h.NextFrame();
  return h.Held(key, t);
}

// Polls `key` once a frame every `frame` ms in [from, to); returns the
// answers as a string of '#' (held) and '.' (released).
std::string Polls(HoldTracker& h, Key key, int64_t from, int64_t to, int64_t frame) {
  std::string s;
  for (int64_t t = from; t < to; t += frame) s += Poll(h, key, t) ? '#' : '.';
  return s;
}

// The game's use of the up key in a frame: act on it when held and the latch
// is free, then free the latch if a second look finds it released.
struct UpLatch {
  int u1 = 0, jumps = 0;
  void Frame(HoldTracker& h, int64_t t) {
    h.NextFrame();
    if (h.Held(Key::Up, t) && u1 == 0) {
      u1 = 1;
      ++jumps;
    }
    if (!h.Held(Key::Up, t)) u1 = 0;
  }
};

// Runs frames of `frame` ms from `phase` to 1 s with up taps at `taps` (ms);
// returns the jumps the game makes.
int JumpsFromTaps(std::vector<int64_t> taps, int64_t frame, int64_t phase) {
  HoldTracker h;
  UpLatch game;
  size_t next = 0;
  for (int64_t t = phase; t < 1000; t += frame) {
    while (next < taps.size() && taps[next] <= t) h.Press(Key::Up, taps[next++]);
    game.Frame(h, t);
  }
  return game.jumps;
}

TEST(HoldTracker, TapOfUpIsOnePressSeenByTheNextFrame) {
  for (int64_t frame : {17, 35, 55}) {
    HoldTracker h;
    h.Press(Key::Up, 3);
    std::string polls = Polls(h, Key::Up, frame, 1000, frame);
    EXPECT_EQ(polls[0], '#') << frame;
    EXPECT_EQ(polls.substr(polls.size() - 5), ".....") << frame;
    for (int64_t phase = 0; phase < frame; phase += 4)
      EXPECT_EQ(JumpsFromTaps({0}, frame, phase), 1) << frame << " " << phase;
  }
}

TEST(HoldTracker, TwoTapsAHundredMsApartAreTwoPresses) {
  for (int64_t frame : {17, 20, 35, 55})
    for (int64_t phase = 0; phase < frame; phase += 4) {
      EXPECT_EQ(JumpsFromTaps({0, 100}, frame, phase), 2) << "frame " << frame << " phase " << phase;
      EXPECT_EQ(JumpsFromTaps({0, 150, 300}, frame, phase), 3) << "frame " << frame << " phase " << phase;
    }
}

TEST(HoldTracker, HeldSideKeyStaysHeldThroughAutorepeat) {
  struct Setup {
    int64_t delay, interval;
  } setups[] = {{500, 30}, {600, 40}, {660, 40}, {250, 33}};
  for (const Setup& s : setups) {
    HoldTracker h;
    std::vector<int64_t> events = {0};
    for (int64_t t = s.delay; t <= 2000; t += s.interval) events.push_back(t);
    size_t next = 0;
    std::string polls;
    for (int64_t t = 1; t < 2000; t += 17) {
      while (next < events.size() && events[next] <= t) h.Press(Key::Right, events[next++]);
      polls += Poll(h, Key::Right, t) ? '#' : '.';
    }
    EXPECT_EQ(polls.find('.'), std::string::npos) << s.delay << "/" << s.interval << " " << polls;
    // The finger lifts after the last repeat: released within three intervals
    // (never sooner than 90 ms, never later than 150 ms).
    while (next < events.size()) h.Press(Key::Right, events[next++]);
    EXPECT_TRUE(Poll(h, Key::Right, events.back() + 85));
    EXPECT_FALSE(Poll(h, Key::Right, events.back() + 151));
  }
}

TEST(HoldTracker, HeldUpActsOnceWhileRepeatsFlow) {
  HoldTracker h;
  h.Press(Key::Up, 0);
  for (int64_t t = 600; t < 1500; t += 40) h.Press(Key::Up, t);
  // From the first repeat on the key is one hold: no further presses.
  std::string polls;
  for (int64_t t = 700; t < 1500; t += 20) polls += Poll(h, Key::Up, t) ? '#' : '.';
  EXPECT_EQ(polls.find('.'), std::string::npos) << polls;
}

TEST(HoldTracker, ReleaseInferredAfterSilence) {
  HoldTracker h;
  // A lone tap of Left holds through the longest common autorepeat delay.
  h.Press(Key::Left, 0);
  EXPECT_TRUE(Poll(h, Key::Left, 10));
  EXPECT_TRUE(Poll(h, Key::Left, 690));
  EXPECT_FALSE(Poll(h, Key::Left, 701));
  // A jump key lets go quickly once a poll has seen it.
  h.Press(Key::Down, 1000);
  EXPECT_TRUE(Poll(h, Key::Down, 1200));  // not seen yet: shown once, late as it is
  EXPECT_FALSE(Poll(h, Key::Down, 1217));
}

TEST(HoldTracker, OtherDirectionEndsALingeringHold) {
  HoldTracker h;
  h.Press(Key::Right, 0);
  h.Press(Key::Left, 100);
  EXPECT_FALSE(Poll(h, Key::Right, 110));
  EXPECT_TRUE(Poll(h, Key::Left, 110));
}

TEST(HoldTracker, FocusOutReleasesEverything) {
  for (bool protocol : {false, true}) {
    HoldTracker h;
    h.SetReleaseEvents(protocol);
    h.Press(Key::Left, 0);
    h.Press(Key::Up, 0);
    EXPECT_TRUE(Poll(h, Key::Left, 10));
    EXPECT_TRUE(Poll(h, Key::Up, 10));
    h.ReleaseAll();
    EXPECT_FALSE(Poll(h, Key::Left, 20)) << protocol;
    EXPECT_FALSE(Poll(h, Key::Up, 20)) << protocol;
  }
}

TEST(HoldTracker, WithReleaseEventsHeldFromPressToRelease) {
  HoldTracker h;
  h.SetReleaseEvents(true);
  h.Press(Key::Left, 0);
  h.Repeat(Key::Left, 5000);
  EXPECT_EQ(Polls(h, Key::Left, 0, 6000, 55).find('.'), std::string::npos);  // no silence rule
  h.Release(Key::Left, 6000);
  EXPECT_FALSE(Poll(h, Key::Left, 6001));
  // A tap shorter than a frame is still seen by one poll.
  h.Press(Key::Up, 7000);
  h.Release(Key::Up, 7005);
  h.Press(Key::Up, 7010);
  h.Release(Key::Up, 7015);
  EXPECT_EQ(Polls(h, Key::Up, 7020, 7200, 20), "#........");
  // A new press after a poll saw the key held is shown released to one poll
  // first, so the game counts it as a press.
  h.Press(Key::Up, 8000);
  EXPECT_TRUE(Poll(h, Key::Up, 8010));
  h.Release(Key::Up, 8020);
  h.Press(Key::Up, 8025);
  EXPECT_EQ(Polls(h, Key::Up, 8030, 8090, 20), ".##");
  // An untagged repeat while down is not a new press.
  h.Press(Key::Up, 8100);
  EXPECT_TRUE(Poll(h, Key::Up, 8110));
}

}  // namespace
