// The table of texts: every text in both languages, the English in exactly
// the Chinese columns; the language setting and option values.
#include <gtest/gtest.h>

#include <string>

#include "game/codes.h"
#include "game/settings.h"
#include "game/texts.h"

namespace {

using game::Lang;
using game::Text;

std::string Shown(const std::vector<int>& widths) {
  std::string s;
  for (int w : widths) {
    if (!s.empty()) s += '/';
    s += std::to_string(w);
  }
  return s;
}

// One test over the whole table: whatever text is added, its English covers
// the same columns as its Chinese, line by line, so every cursor place, wrap
// and covering blank run is the same in both languages.
TEST(TextTable, EveryEnglishTextTakesTheColumnsOfItsChinese) {
  for (int t = 0; t < game::kTexts; ++t) {
    const game::TextRow& row = game::kTextTable[t];
    SCOPED_TRACE("text " + std::to_string(t) + " \"" + std::string(row.in[0]) + "\"");
    EXPECT_EQ(static_cast<int>(row.id), t) << "the table is out of the order of Text";
    EXPECT_FALSE(row.in[0].empty());
    EXPECT_EQ(Shown(game::LineColumns(row.in[1])), Shown(game::LineColumns(row.in[0])))
        << "English \"" << row.in[1] << "\"";
    for (char c : row.in[1]) EXPECT_NE(c, '\t');
  }
  // The game blanks 27 columns where the pause prompt stood.
  for (Lang lang : {Lang::Zh, Lang::En}) EXPECT_LE(game::LineColumns(game::TextsIn(lang)[Text::Pause])[0], 27);
}

// The banner shows a taunt two columns a cell: its letters cut it into cells
// of two columns each, the whole taunt and nothing more.
TEST(TextTable, ATauntIsCutIntoLettersOfTwoColumns) {
  for (Lang lang : {Lang::Zh, Lang::En}) {
    const game::Texts& texts = game::TextsIn(lang);
    for (int s = 0; s < game::kTaunts; ++s) {
      const std::string_view taunt = texts[static_cast<Text>(static_cast<int>(Text::Taunt1) + s)];
      std::string joined;
      for (int i = 0; i < game::kTauntLength[s]; ++i) {
        EXPECT_EQ(game::LineColumns(texts.TauntLetter(s, i))[0], 2) << taunt << " letter " << i;
        joined += texts.TauntLetter(s, i);
      }
      EXPECT_EQ(joined, taunt);
    }
  }
  EXPECT_EQ(game::TextsIn(Lang::Zh).TauntLetter(0, 3), "强");
  EXPECT_EQ(game::TextsIn(Lang::En).TauntLetter(0, 1), "AM");
}

TEST(Language, TheOptionAndTheSettingTakeZhOrEn) {
  EXPECT_EQ(game::ParseLang("zh"), Lang::Zh);
  EXPECT_EQ(game::ParseLang("en"), Lang::En);
  for (const char* bad : {"", "EN", "english", "fr", "en "}) EXPECT_FALSE(game::ParseLang(bad)) << bad;
  EXPECT_EQ(game::LangName(Lang::En), "en");

  struct Case {
    const char* text;
    std::optional<Lang> lang;
    const char* error;  // the message, or "" when the file is good
  };
  const Case cases[] = {
      {"", std::nullopt, ""},
      {"# nothing set\n\n", std::nullopt, ""},
      {"lang = en\n", Lang::En, ""},
      {"\xEF\xBB\xBF  lang=zh\r\n", Lang::Zh, ""},
      {"lang = zh\nlang = en", Lang::En, ""},  // the last one stands
      {"# a comment\nlang = fr\n", std::nullopt, "settings:2: lang takes zh (Chinese) or en (English)"},
      {"lang\n", std::nullopt, "settings:1: not a setting (the one setting is: lang = zh or lang = en)"},
      {"colour = red\n", std::nullopt, "settings:1: not a setting (the one setting is: lang = zh or lang = en)"},
      {"lang = \x1b[2J\n", std::nullopt, "settings:1: lang takes zh (Chinese) or en (English)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      const game::Settings s = game::ParseSettings(c.text, "settings");
      EXPECT_STREQ(c.error, "");
      EXPECT_EQ(s.lang, c.lang);
    } catch (const game::CodesError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

}  // namespace
