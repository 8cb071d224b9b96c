// Every text the game shows, in each of its languages: one table, one row a
// text, one column a language. The program picks the column once at start and
// hands the rules that column (Game::texts); the rules only ever ask for a
// text by its id, so nothing they decide can depend on the language.
//
// Each text takes the same columns in every language (ASCII one column, any
// other character two): every cursor place, wrap and covering blank run is
// the same whatever the player reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace game {

enum class Lang : uint8_t { Zh, En };
inline constexpr int kLangs = 2;

// "zh" or "en"; nullopt for anything else.
std::optional<Lang> ParseLang(std::string_view name);
std::string_view LangName(Lang lang);

enum class Text : uint8_t {
  CodePrompt,     // the access-code prompt
  WrongCode,      // a code that matches no mode
  HitPoints,      // status line 1, before the hit points
  Deaths,         // status line 1, before the deaths of this wave
  Level,          // status line 2
  Experience,     // status line 2
  PlayerBar,      // before the player's bar in a boss wave
  BossBar,        // before the boss's bar
  Time,           // the last wave's clock, over the deaths
  Help1,          // the four help lines of the first wave
  Help2,
  Help3,
  Help4,
  Pause,          // the pause prompt (at most 27 columns: the game erases 27)
  NewTalent,      // the talent offer: its heading,
  Talent1,        // the five talents' names,
  Talent2,
  Talent3,
  Talent4,
  Talent5,
  CurrentTalent,  // before the name of the talent the player has,
  ChangeTalent,   // and its question
  CustomTalent,   // the practice and custom modes' talent prompt (three lines)
  CustomHitPoints,
  HoldOut,        // before the last wave
  Taunt1,         // boss 3's five sentences, two columns a letter
  Taunt2,
  Taunt3,
  Taunt4,
  Taunt5,
  Count
};
inline constexpr int kTexts = static_cast<int>(Text::Count);
inline constexpr int kTaunts = 5;
// Letters (two-column cells) of each taunt; the banner repeats them.
inline constexpr int kTauntLength[kTaunts] = {5, 6, 8, 8, 8};

// One text in every language, as the table holds it.
struct TextRow {
  Text id;
  std::array<std::string_view, kLangs> in;
};
// The whole table, in the order of Text.
extern const std::array<TextRow, kTexts> kTextTable;

// The columns each line of a text covers (ASCII 1, any other character 2),
// lines split at each line break.
std::vector<int> LineColumns(std::string_view text);

// One column of the table: the texts of one language.
class Texts {
 public:
  explicit Texts(Lang lang);
  std::string_view operator[](Text id) const { return text_[static_cast<int>(id)]; }
  // Letter `i` (0-based, below kTauntLength) of taunt `s` (0..4): two columns.
  std::string_view TauntLetter(int s, int i) const { return letters_[s][i]; }

 private:
  std::array<std::string_view, kTexts> text_;
  std::array<std::array<std::string_view, 8>, kTaunts> letters_;
};

// The texts of `lang`, made once.
const Texts& TextsIn(Lang lang);

}  // namespace game
