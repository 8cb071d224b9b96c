// The console the game draws on and reads from: the three drawing primitives,
// the whole-screen commands, text output, keyboard, sleep and randomness.
// Writes change the Screen only; the backend presents it whenever the game
// sleeps or waits for input, which is the only time a player can see it.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/numbers.h"
#include "console/rng.h"
#include "console/screen.h"

namespace con {

// Coordinate to whole console unit: 10x + 5 in single precision, truncated,
// then divided by 10 with truncation (x rounded half up for x >= -0.5).
// (Here, with the three calls below, as a frame makes hundreds of them.)
inline int ti(float x) {
  float t = 10.0f * x;
  t = t + 5.0f;
  return TruncToInt(t) / 10;
}

// Attribute of each `Color` palette index 0..14.
inline uint8_t PaletteAttr(int index) {
  static constexpr uint8_t kPalette[15] = {0x0F, 0x0B, 0x0A, 0x0D, 0x0C, 0x0E, 0x09, 0x07,
                                           0x04, 0xB0, 0xD0, 0x05, 0x06, 0x08, 0x03};
  return kPalette[index];
}

// Sees every drawing call as the game makes it, before the screen model
// applies it (benchmarks count what an unbuffered writer would send).
struct ConsoleObserver {
  virtual ~ConsoleObserver() = default;
  virtual void OnMove(int line, int col) = 0;
  virtual void OnAttr(uint8_t attr) = 0;
  virtual void OnText(std::string_view utf8) = 0;
  virtual void OnCls() = 0;
  virtual void OnRecolor(uint8_t attr) = 0;
};

class Console {
 public:
  explicit Console(Backend& backend);
  ~Console();

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  // Null (the default) switches observation off.
  void SetObserver(ConsoleObserver* observer) { observer_ = observer; }

  // Cursor to console line ti(row), column ti(4 * col) / 2, both cut to 16 bits.
  void Setpos(float row, float col) {
    // The console takes a pair of 16-bit coordinates.
    const int16_t c = static_cast<int16_t>(ti(4.0f * col) / 2);
    const int16_t l = static_cast<int16_t>(ti(row));
    if (observer_) observer_->OnMove(l, c);
    screen_.MoveTo(l, c);
  }
  // Current attribute from the palette; other indices leave it unchanged.
  void Color(int index) {
    if (index < 0 || index > 14) return;
    if (observer_) observer_->OnAttr(PaletteAttr(index));
    screen_.SetAttr(PaletteAttr(index));
  }
  // Text at the cursor in the current attribute.
  void Put(std::string_view text) {
    if (observer_) observer_->OnText(text);
    screen_.Write(text);
  }
  void Put(int value);
  // A float with one decimal ("%0.1f").
  void PutF1(double value);

  // The "cls" command.
  void Cls();
  // The "color XY" command; `xy` is two hexadecimal digits.
  void ColorCommand(std::string_view xy);
  // The "pause" command: `prompt` (at most 27 columns, in the player's
  // language) at the cursor, then a wait for any key.
  void Pause(std::string_view prompt);

  // Presents the screen and sleeps.
  void Sleep(int ms);
  // GetAsyncKeyState for an arrow key.
  bool KeyHeld(Key key) { return backend_.KeyHeld(key); }
  // _kbhit: a typed key is waiting.
  bool Kbhit() { return backend_.KeyWaiting(); }
  // _getch: presents the screen, then takes one typed key, waiting for it.
  int Getch();

  // Shows or hides the cursor (SetConsoleCursorInfo).
  void SetCursorVisible(bool on) { backend_.SetCursorVisible(on); }

  // One line without echo: Backspace edits, Enter, Ctrl+D or the end of
  // input ends it; every other character, control characters included, is
  // part of the line.
  std::string ReadLine();
  // `std::istream >> int` on the typed input, with echo: blanks skipped, an
  // out-of-range number stores the nearest limit and fails, text stores 0 and
  // fails, and a failure sticks for the rest of the run. Returns success.
  bool ReadInt(int& value);

  // Random value 0..32767.
  int Rand() { return rng_.Next(); }
  void Seed(uint32_t seed) { rng_.Seed(seed); }

 private:
  class LineBuf;
  void EraseBack();  // backspace echo: blanks the cell left of the cursor
  // Hands the screen to the backend; what changes next is tracked afresh.
  void Present();
  Backend& backend_;
  ConsoleObserver* observer_ = nullptr;
  Screen screen_;
  Rng rng_;
  std::unique_ptr<LineBuf> linebuf_;
  std::unique_ptr<std::istream> in_;
};

}  // namespace con
