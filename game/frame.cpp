// Program entry and the frame loop.
#include <algorithm>
#include <string>

#include "game/game.h"

namespace game {

Game::Game(con::Console& console, const Codes& c) : con(console), codes(c) {}

void Game::StartValues() {
  Win = 0;
  Ren = 1;
  Lv = 1;
  Blomax = 100;
  Blo = 100.0f;
  Expmax = 300;
  Hui = 15.0f;
  X = 18.0f;
  Y = 6.0f;
}

RunEnd Game::Main(const std::function<uint32_t()>& seed_now) {
  // The 60x37 grid is fixed by the console itself.
  Color(0);
  Put(Text::CodePrompt);
  code = con.ReadLine();
  con.SetCursorVisible(false);
  // The seed is fetched only once the code has been typed, and set before Run starts the first
  // wave.
  con.Seed(seed_now());
  StartValues();
  return Run();
}

RunEnd Game::Run() {
  Restart();
  for (;;) {
    if (!WaveStart()) return RunEnd::WrongCode;
    FrameLoop();
    // Outcome 0 starts over through Restart and 2 ends the run; any other value goes straight on
    // to the next WaveStart.
    switch (Outcome()) {
      case 0:
        Restart();
        break;
      case 2:
        return RunEnd::Win;
      default:
        break;
    }
  }
}

int Game::FrameTime() const {
  // Indexed by Win and not steadily falling: 2 gives 35 ms, 3 gives 40. Anything outside 0 to 6
  // gets 17, which also keeps the index in range.
  static constexpr int kTime[7] = {55, 50, 35, 40, 25, 30, 20};
  return Win >= 0 && Win <= 6 ? kTime[Win] : 17;
}

float CapToMax(double value, int blomax) {
  return static_cast<float>(std::min(value, static_cast<double>(static_cast<float>(blomax))));
}

void Game::Frame() {
  T += 1;
  if (Wind == 0) KeysLeftRight();
  KeyUp();
  KeyDown();
  KeyLatches();

  // Pause on space; any other waiting key is taken and dropped.
  if (con.Kbhit()) {
    int key = con.Getch();
    if (key == ' ') {
      Sleep(100);
      Setpos(4, 1);
      Sy += 1;
      con.Pause((*texts)[Text::Pause]);
    }
  }
  if (Sy == 1) {
    Setpos(4, 1);
    PutRun(' ', 27);
    Sy -= 1;
  }

  // With Hui at 15 each frame adds 0.15, so 99.95 stops at a Blomax of 100. While Drug runs there
  // is no gain, and every tenth frame costs 1.
  if (Drug == 0)
    Blo = CapToMax(static_cast<double>(Blo) + static_cast<double>(Hui) / 100.0, Blomax);
  else if (T % 10 == 0)
    Blo -= 1;

  if (T % 20 == 0) {
    Kill = 0;
    Lvl = 0;
  }
  // These count down first, so a timer at 1 is already 0 for the rest of the frame.
  for (int* timer : {&Killb, &Li, &Ice, &Drug, &Magne})
    if (*timer > 0) *timer -= 1;

  // Each power sees its timer before this frame's decrement.
  if (Fire > 0) {
    Ball(1);
    Fire -= 1;
  }
  if (Water > 0) {
    Ball(2);
    Water -= 1;
  }
  if (Wind > 0) {
    Ball(3);
    Wind -= 1;
  }
  if (Thun > 0) {
    Ball(4);
    Thun -= 1;
  }

  if (Boss == 0) NorGuai(L, T % 1500);
  RandGood();

  // Both tests can hold at once: T 101 adds 2 to Exp, T 51 only 1.
  if (T % 20 == 1) Exp += 1;
  if (T % 50 == 1) {
    Exp += 1;
    Cls();
    Setpos(20, 0);
    Color(0);
    PutRun('=', 60);
    if (Win == 0 && T <= 299) HelpLines();
  }

  Map(-1, 0);
  if (Boss == 1 || Boss == 6) Boss1();
  if (Boss == 2 || Boss == 6) Boss2();
  if (Boss == 3 || Boss == 6) Boss3();
  Move();
  Map(0, Kill != 0 ? 1 : 0);
  StatusStage();
  Sleep(FrameTime());

  // Boss 3 beaten: erasers wipe the banner rows it may have left.
  if (Boss == 3 && Bblo <= 0) {
    // Twelve objects, three rows by the columns By3 to By3 + 3. They are added after Move, so they
    // first move in a later frame.
    for (int l = 1; l <= 4; ++l)
      for (float row : {Bx3 - 1, Bx3, Bx3 - 2})
        Add(Obj{.x = row, .y = By3 - 1 + l, .vy = 4.0f, .kind = 98, .live = 1});
  }
}

bool Game::WaveGoesOn() const {
  // An even Win lasts until T reaches 1400, an odd one until Bblo is used up, and 7 also ends at T
  // 450. Blo at 0 or below ends any of them.
  bool odd = Win % 2 != 0;
  return (odd || T <= 1399) && (!odd || Bblo > 0) && (Win != 7 || T <= 449) && Blo > 0;
}

void Game::FrameLoop() {
  // The test comes after the frame, so at least one frame is always played.
  do {
    Frame();
  } while (WaveGoesOn());
  Map(-1, 0);
}

}  // namespace game
