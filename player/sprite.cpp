// The runner's sprite and the auras of its powers: its part of the erase pass
// (Map type -1) and of the draw pass (Map type 0), after the bosses.
//
// Every glyph here except ASCII covers two console columns, so the erase runs
// below are as wide as the images they blank.
#include <string_view>

#include "game/game.h"

namespace game {

namespace {

enum class Posture { None, OnTop, Underneath, LowAir, Hovering, HighAir };

// Taken in this order; between the two bands around the ground line (a flip
// passes there in a single frame) nothing is drawn or erased.
Posture PostureOf(float x, int upt) {
  if (17 <= x && x <= 19) return Posture::OnTop;
  if (21 <= x && x <= 23) return Posture::Underneath;
  if (x > 23) return Posture::LowAir;
  if (x < 17) return upt != 0 ? Posture::Hovering : Posture::HighAir;
  return Posture::None;
}

// Which of the three leg glyphs shows: a stride every ten frames, three times as
// fast while the wind carries the runner.
int LegFrame(int t, bool windy) {
  if (windy) {
    int m = t % 3;
    return m == 1 ? 1 : m == 2 ? 2 : 0;
  }
  int m = t % 10;
  return m <= 2 ? 0 : m <= 5 ? 1 : 2;
}

// Wind streaks behind the runner by T mod 8 (in pairs of frames): rows X + 1, X, X - 1.
constexpr std::string_view kStreaks[4][3] = {
    {"----  --", "-  --- -", "--- - --"},
    {"------  ", " --  ---", "----- - "},
    {"  ------", "-- --  -", "- ----- "},
    {"--  ----", " --- -- ", "- - ----"},
};

int StreakFrame(int t) {
  int m = t % 8;
  return m <= 1 ? 0 : m <= 3 ? 1 : m <= 5 ? 2 : 3;
}

constexpr std::string_view kBlank2 = "  ", kBlank3 = "   ", kBlank4 = "    ";

}  // namespace

void Game::MapPlayer(int type, int k) {
  const Posture posture = PostureOf(X, Upt);

  if (type == -1) {
    switch (posture) {
      case Posture::OnTop:
        At(X - 1, Y, kBlank2);
        At(X, Y - 1, kBlank3);
        At(X + 1, Y - 1, kBlank3);
        break;
      case Posture::Underneath:
        At(X + 1, Y, kBlank2);
        At(X, Y - 1, kBlank3);
        At(X - 1, Y - 1, kBlank4);
        break;
      case Posture::LowAir:
        At(X, Y - 1, kBlank4);
        At(X - 1, Y - 0.5f, kBlank3);
        break;
      case Posture::Hovering:
        At(X, Y - 1, kBlank4);
        At(X + 1, Y - 1.5f, kBlank4);
        break;
      case Posture::HighAir:
        At(X, Y - 1, kBlank4);
        At(X + 1, Y - 0.5f, kBlank3);
        break;
      case Posture::None:
        break;
    }

    // The auras are erased whatever the row, and each one that may reach the
    // ground line writes its stretch of the line back.
    if (Thun > 0) {
      At(X - 2, Y - 1, kBlank4);
      At(X + 2, Y - 1, kBlank4);
      At(X, Y + 2, kBlank2);
      At(X, Y - 2.5f, kBlank2);
      At(X - 1, Y + 1, kBlank2);
      At(X + 1, Y + 1, kBlank2);
      At(X - 1, Y - 2, kBlank2);
      At(X + 1, Y - 2, kBlank2);
      At(20, Y - 2.5f, "============");
    }
    if (Wind != 0) {
      At(X + 1, Y - 5, "        ");
      At(X, Y - 5, "        ");
      At(X - 1, Y - 5, "        ");
      At(20, Y - 5, "========");
    }
    if (Water != 0) {
      At(X, Y - 4, "       ");
      At(X + 2, Y - 3.5f, "     ");
      At(X - 2, Y - 3.5f, "     ");
      At(X + 1, Y - 3.5f, "     ");
      At(X - 1, Y - 3.5f, "     ");
      At(20, Y - 5, "========");
    }
    if (Fire != 0) {
      At(X, Y + 1, kBlank2);
      At(X + 1, Y, kBlank2);
      At(X - 1, Y - 1, kBlank2);
      At(20, Y - 1, "======");
    }
    return;
  }
  if (type != 0) return;

  // Colour: every rule that holds selects its entry, so the last one wins.
  // Talents 2 to 6: dark yellow, bright cyan, bright magenta, bright red, bright green.
  static constexpr int kTalentColour[7] = {0, 0, 12, 1, 3, 4, 2};
  int colour = Ren >= 2 && Ren <= 6 ? kTalentColour[Ren] : 0;
  if (Drug != 0) colour = 11;
  if (Ice != 0) colour = 6;
  if (k == 1) colour = 8;                                // hurt
  if (Li != 0) colour = 5;                               // just blinked
  if (Ren == 1 && Killb > 0 && T % 4 <= 1) colour = 13;  // invulnerable after a hit
  if (Wind > 0) colour = T % 4 <= 1 ? 1 : 0;
  if (Thun > 0) colour = T % 4 <= 1 ? 1 : 6;
  Color(colour);

  const int leg = LegFrame(T, Wind > 0);
  switch (posture) {
    case Posture::OnTop: {
      constexpr std::string_view legs[3] = {"┛╲", "┦ ", "╯>"};
      At(X - 1, Y, "●");
      At(X, Y - 1, "━/");
      At(X + 1, Y - 1, legs[leg]);
      break;
    }
    case Posture::Underneath: {
      constexpr std::string_view legs[3] = {"┓╱", "┪ ", "╮>"};
      At(X + 1, Y, "●");
      At(X, Y - 1, "━\\");
      At(X - 1, Y - 1, legs[leg]);
      break;
    }
    case Posture::LowAir:
      At(X, Y - 1, "━ ●");
      At(X - 1, Y - 0.5f, "│>");
      break;
    case Posture::Hovering:
      At(X, Y - 1, "━ ●");
      At(X + 1, Y - 1.5f, "╱ >");
      break;
    case Posture::HighAir:
      At(X, Y - 1, "━ ●");
      At(X + 1, Y - 0.5f, "│>");
      break;
    case Posture::None:
      break;
  }

  if (Thun > 0) {
    // A box around the runner, in the runner's colour.
    At(X - 2, Y - 1, "▄▄");
    At(X + 2, Y - 1, "▄▄");
    At(X, Y + 2, "▌");
    At(X, Y - 2.5f, "▌");
    At(X - 1, Y + 1, "█");
    At(X + 1, Y + 1, "█");
    At(X - 1, Y - 2, "█");
    At(X + 1, Y - 2, "█");
  }
  if (Magne > 0 && T % 7 <= 1) {
    // Flashes two frames in seven; it has no erase, the runner covers it.
    Setpos(X, Y);
    Color(5);
    Put("★");
  }
  if (Wind > 1) {
    // Drawn down to Wind 2 only: the last frame of the power shows no streaks.
    Color(T % 6 <= 1 ? 1 : 0);
    const auto& rows = kStreaks[StreakFrame(T)];
    At(X + 1, Y - 5, rows[0]);
    At(X, Y - 5, rows[1]);
    At(X - 1, Y - 5, rows[2]);
  }
  if (Water != 0) {
    Color(1);
    const int m = T % 20;
    if (m <= 4) {
      At(X + 2, Y - 3, "■");
      At(X + 1, Y - 3.5f, "■");
      At(X - 1, Y - 2.5f, "■");
      At(X - 2, Y - 3, "■");
    } else if (m >= 10 && m <= 14) {
      At(X + 2, Y - 3.5f, "■");
      At(X + 1, Y - 3, "■");
      At(X - 1, Y - 3.5f, "■");
      At(X - 2, Y - 3, "■");
    } else {
      At(X + 2, Y - 3, "■");
      At(X, Y - 4, "■■");
      At(X - 2, Y - 3, "■");
    }
  }
  if (Fire != 0) {
    // One orb per dart charge.
    Color(T % 6 <= 2 ? 4 : 5);
    if (Fir > 0) At(X, Y + 1, "●");
    if (Fir > 1) At(X + 1, Y, "●");
    if (Fir > 2) At(X - 1, Y - 1, "●");
  }
}

}  // namespace game
