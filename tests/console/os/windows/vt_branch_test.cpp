// The Windows console's escape-sequence branch, the one Windows 10 and 11
// take (wine's console gets character cells instead): played on a console
// the test holds, its frames are the renderer's bytes centred in the window,
// a resize centres the grid anew, a window too small shows why and waits,
// and the last screen is left on the player's screen.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "console/os/windows/win_console.h"
#include "console/screen.h"
#include "console/term/play_backend.h"
#include "console/term/renderer.h"

namespace {

struct HeldConsole : con::VtConsole {
  void Write(std::string_view b) override { game += b; }
  void WritePlayer(std::string_view b) override { player += b; }
  void Size(int& c, int& r) override {
    c = cols;
    r = rows;
  }
  bool WaitResized(int) override {
    if (sizes.empty()) return false;
    std::tie(cols, rows) = sizes.front();
    sizes.pop_front();
    return true;
  }
  // What the game's buffer got since the last look.
  std::string Take() { return std::exchange(game, {}); }
  int cols = 80, rows = 40;
  std::deque<std::pair<int, int>> sizes;  // the sizes the window takes next, one a wait
  std::string game, player;
};

// A frame of play on the one screen the game draws on.
void Draw(con::Screen& s, int frame) {
  s.SetAttr(0x0C);
  s.MoveTo(1, 2);
  s.Write("血量: 81   死亡次数: " + std::to_string(frame));
  s.SetAttr(0x0E);
  s.MoveTo(20, 5 + frame);
  s.Write(" ●");
  s.MoveTo(21, 0);
  s.SetAttr(0x07);
  s.Write(std::string(60, '='));
}

// A renderer as the backend's would be: the cursor shown, the grid centred
// in a window of `cols` x `rows`, nothing drawn yet.
struct Reference {
  Reference(int cols, int rows) {
    r.SetCursorVisible(true);
    Centre(cols, rows);
  }
  void Centre(int cols, int rows) { r.SetOrigin((rows - con::kLines) / 2, (cols - con::kCols) / 2); }
  std::string Frame(const con::Screen& s) {
    std::string out;
    r.Frame(s, out);
    return out;
  }
  con::Renderer r;
};

TEST(VtBranch, FramesAreTheRenderersBytesCentredInTheWindow) {
  HeldConsole console;
  con::WinConsoleBackend backend(console);
  Reference ref(80, 40);
  con::Screen s;
  Draw(s, 0);
  backend.Present(s);
  EXPECT_EQ(console.Take(), ref.Frame(s));
  Draw(s, 1);
  backend.Present(s);
  EXPECT_EQ(console.Take(), ref.Frame(s));  // what changed, in one write
  backend.Present(s);
  EXPECT_EQ(console.Take(), "");  // nothing changed: nothing written

  // A resize: the whole grid again, centred in the new window.
  console.sizes.push_back({100, 50});
  backend.Sleep(1);
  ref.Centre(100, 50);
  EXPECT_EQ(console.Take(), ref.Frame(s));
}

TEST(VtBranch, AWindowTooSmallSaysSoAndWaitsForRoom) {
  HeldConsole console;
  console.cols = 50;
  console.rows = 20;
  con::WinConsoleBackend backend(console);
  console.sizes = {{59, 40}, {80, 37}};
  con::Screen s;
  Draw(s, 0);
  backend.Present(s);  // returns once the window is large enough
  EXPECT_TRUE(console.sizes.empty());
  const std::string clear = "\x1b[0m\x1b[2J\x1b[H";
  EXPECT_EQ(console.Take(), clear + "Flipside needs 60x37 (now 50x20)" + clear +
                                "Flipside needs 60x37 (now 59x40)" + Reference(80, 37).Frame(s));
}

TEST(VtBranch, TheLastScreenIsLeftOnThePlayersScreen) {
  HeldConsole console;
  con::Screen a;
  Draw(a, 3);
  {
    con::WinConsoleBackend backend(console);
    backend.Present(a);
    backend.Leave(&a);
    backend.Leave(&a);  // once only
  }
  con::Renderer r;
  std::string dump;
  r.Dump(a, dump);
  EXPECT_EQ(console.player, dump);
}

}  // namespace
