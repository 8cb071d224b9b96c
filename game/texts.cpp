#include "game/texts.h"

#include "console/screen.h"

namespace game {

std::optional<Lang> ParseLang(std::string_view name) {
  if (name == "zh") return Lang::Zh;
  if (name == "en") return Lang::En;
  return std::nullopt;
}

std::string_view LangName(Lang lang) { return lang == Lang::En ? "en" : "zh"; }

// The Chinese are the game's own. The English say what the screen means in
// exactly its columns: blanks pad a shorter line, and where English is
// longer it is cut to an abbreviation ("HP", "Lv", "XP"). The talent prompt's
// "1" gives talent 1 (the Chinese says it keeps the current one); the
// English names talent 1. Each taunt letter is two ASCII characters.
const std::array<TextRow, kTexts> kTextTable = {{
    {Text::CodePrompt, {"请输入密码:", "Enter code:"}},
    {Text::WrongCode, {"密码错误", "Bad code"}},
    {Text::HitPoints, {"血量: ", "  HP: "}},
    {Text::Deaths, {"死亡次数: ", "  Deaths: "}},
    {Text::Level, {"级别: ", "  Lv: "}},
    {Text::Experience, {"经验: ", "  XP: "}},
    {Text::PlayerBar, {"血量     : ", "HP       : "}},
    {Text::BossBar, {"怪物血量: ", "Boss HP : "}},
    {Text::Time, {"时间: ", "Time: "}},
    {Text::Help1, {"↑/↓ 跳跃/下翻，←→ 些微移动（松手即返回）", "↑/↓ jump/flip, ←→ nudge (let go: return)"}},
    {Text::Help2, {"球可以开启特殊效果，经验积满（300）可提升级别。", "Pickups grant powers; 300 XP raises your level."}},
    {Text::Help3, {"打败 7 波即胜利，打败 BOSS 有新天赋。", "Win 7 waves; beat a BOSS: new talent."}},
    {Text::Help4, {"空格可以暂停。", "Space pauses. "}},
    {Text::Pause, {"请按任意键继续. . .", "Press any key . . ."}},
    {Text::NewTalent, {"新天赋！", "Offered:"}},
    {Text::Talent1, {"小无敌", "Shield"}},
    {Text::Talent2, {"瞬跳", "Warp"}},
    {Text::Talent3, {"空之舞", "Hover "}},
    {Text::Talent4, {"三段跳", "Triple"}},
    {Text::Talent5, {"反重力跳跃", "Anti-grav "}},
    {Text::CurrentTalent, {"当前天赋：", "You have: "}},
    {Text::ChangeTalent, {"换否？（y/n）", "Change? (y/n)"}},
    {Text::CustomTalent,
     {"天赋选择\n1.不切换天赋 2.瞬跳 3.空之舞 4.三段跳 5.反重力跳跃\n请输入:",
      "Talents:\n1.Shield 2.Warp 3.Hover 4.Triple 5.Anti-grav      \nChoose:"}},
    {Text::CustomHitPoints, {"自定义生命值(大于999999999将变成负数):", "Max HP (past 999999999 goes negative):"}},
    {Text::HoldOut, {"坚持30秒 !", "Hold 30 s!"}},
    {Text::Taunt1, {"我是最强的", "I AM BEST "}},
    {Text::Taunt2, {"神级怪物之光", "GOD MONSTER "}},
    {Text::Taunt3, {"颤抖吧无能的人类", "TREMBLE, HUMANS "}},
    {Text::Taunt4, {"还不快跪倒在朕前", "KNEEL BEFORE ME "}},
    {Text::Taunt5, {"看懂这句话的是猪", "READ THIS? PIG! "}},
}};

std::vector<int> LineColumns(std::string_view text) {
  std::vector<int> widths{0};
  for (size_t i = 0; i < text.size();) {
    const char32_t ch = con::DecodeUtf8(text, i);
    if (ch == '\n')
      widths.push_back(0);
    else
      widths.back() += ch < 0x80 ? 1 : 2;
  }
  return widths;
}

Texts::Texts(Lang lang) {
  const int column = static_cast<int>(lang);
  for (int t = 0; t < kTexts; ++t) text_[t] = kTextTable[t].in[column];
  // A taunt's letters: its text cut every two columns.
  for (int s = 0; s < kTaunts; ++s) {
    const std::string_view taunt = text_[static_cast<int>(Text::Taunt1) + s];
    size_t start = 0, i = 0;
    int letter = 0, columns = 0;
    while (i < taunt.size() && letter < kTauntLength[s]) {
      const char32_t ch = con::DecodeUtf8(taunt, i);
      columns += ch < 0x80 ? 1 : 2;
      if (columns >= 2) {
        letters_[s][letter++] = taunt.substr(start, i - start);
        start = i;
        columns = 0;
      }
    }
  }
}

const Texts& TextsIn(Lang lang) {
  static const Texts kIn[kLangs] = {Texts(Lang::Zh), Texts(Lang::En)};
  return kIn[static_cast<int>(lang)];
}

}  // namespace game
