// Headless fixture: a console on the virtual clock and a fresh Game with the
// program's start values, seeded so every run is the same.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "game/game.h"

namespace testing_support {

struct Headless {
  explicit Headless(uint32_t seed = 1) : console(backend), g(std::make_unique<game::Game>(console)) {
    console.Seed(seed);
    g->StartValues();
  }
  game::Game& game() { return *g; }
  // Text of one console line, trailing blanks removed.
  std::string Line(int line) const {
    std::string s = console.screen().LineText(line);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Text starting at (line, col) of `width` columns.
  std::string Text(int line, int col, int width) const {
    std::string out;
    for (int c = col; c < col + width && c < con::kCols; ++c) {
      const con::Cell& cell = console.screen().At(line, c);
      if (!cell.cont) con::AppendUtf8(out, cell.ch);
    }
    return out;
  }
  uint8_t Attr(int line, int col) const { return console.screen().At(line, col).attr; }

  con::HeadlessBackend backend;
  con::Console console;
  std::unique_ptr<game::Game> g;
};

}  // namespace testing_support
