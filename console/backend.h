// What differs between playing in a terminal and running headless: showing the
// screen, the keyboard, and time.
#pragma once

#include "console/screen.h"

namespace con {

enum class Key { Left, Up, Right, Down };

// Value of ReadKey at the end of input.
inline constexpr int kEndOfInput = -1;

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen (only what changed since the last call).
  virtual void Present(const Screen& screen) = 0;
  // Suspends the game for `ms` milliseconds.
  virtual void Sleep(int ms) = 0;
  // True while the arrow key is held down at this moment.
  virtual bool KeyHeld(Key key) = 0;
  // True when a typed key is waiting (never blocks).
  virtual bool KeyWaiting() = 0;
  // Takes the next typed key (a byte: space, letters, Enter as 13, Backspace as
  // 127 or 8), waiting for one; kEndOfInput when no more input can come.
  virtual int ReadKey() = 0;
  // Waits for any key press, an arrow key included (the "pause" command).
  virtual void WaitAnyKey() { ReadKey(); }
  // Shows or hides the cursor at the screen's cursor place from the next
  // present on. A console shows it until the game hides it.
  virtual void SetCursorVisible(bool) {}
};

}  // namespace con
