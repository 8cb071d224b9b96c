#include "game/codes.h"

#include <map>

#include "console/os/platform.h"

namespace game {

Codes Codes::Defaults() {
  Codes c;
  c.practice = {"Bluntwater deck", "hold on 2"};
  c.immortal = {"Elk Rope at Sun", "hold on 1"};
  c.custom = {"Pass us thermodynamic spectacles"};
  c.fragile = {"Frost bowls", "hold on 4"};
  c.normal = {"Pelican mist", "hold on 3"};
  return c;
}

Mode Codes::Match(std::string_view code) const {
  const std::vector<std::string>* lists[] = {&practice, &immortal, &custom, &fragile, &normal};
  for (int m = 0; m < 5; ++m)
    for (const std::string& c : *lists[m])
      if (c == code) return static_cast<Mode>(m);
  return Mode::None;
}

std::string DefaultCodesPath() { return con::SettingsPath("flipside", "codes"); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void SkipBlanks(std::string_view s, size_t& i) {
  while (i < s.size() && IsBlank(s[i])) ++i;
}

// The code list of a mode name, or null for a name that is no mode.
std::vector<std::string>* ListOf(Codes& c, std::string_view mode) {
  if (mode == "practice") return &c.practice;
  if (mode == "immortal") return &c.immortal;
  if (mode == "custom") return &c.custom;
  if (mode == "fragile") return &c.fragile;
  if (mode == "normal") return &c.normal;
  return nullptr;
}

}  // namespace

std::string ShownPath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    const auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
    if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      // U+0080 to U+009F, the C1 controls, in UTF-8: a terminal may take
      // U+009B as CSI just as ESC [.
      shown += '?';
      ++i;
    } else {
      shown += b < 32 || b == 127 ? '?' : path[i];
    }
  }
  return shown;
}

Codes ParseCodes(std::string_view text, const std::string& name) {
  auto fail = [&](int line, const std::string& what) {
    throw CodesError(name + ":" + std::to_string(line) + ": " + what);
  };

  Codes codes;
  std::map<std::string, int> seen;  // code -> the line that listed it
  int line = 0;
  while (!text.empty()) {
    ++line;
    size_t eol = text.find('\n');
    std::string_view s = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // A file saved with CRLF line ends, or starting with a UTF-8 mark, reads the same.
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (line == 1 && s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    size_t i = 0;
    SkipBlanks(s, i);
    if (i == s.size() || s[i] == '#') continue;

    size_t start = i;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != '=') ++i;
    std::vector<std::string>* list = ListOf(codes, s.substr(start, i - start));
    // The word is not shown: it may be a code written in the wrong place.
    if (list == nullptr)
      fail(line, "the line does not start with a play mode (practice, immortal, custom, "
                 "fragile or normal)");
    SkipBlanks(s, i);
    if (i == s.size() || s[i] != '=') fail(line, "expected '=' after the play mode");
    ++i;
    SkipBlanks(s, i);
    if (i == s.size() || s[i] != '"') fail(line, "expected the code in double quotes");
    ++i;

    std::string code;
    bool closed = false;
    while (i < s.size()) {
      char c = s[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\') {
        if (i == s.size() || (s[i] != '"' && s[i] != '\\'))
          fail(line, "a backslash in a code must be followed by \" or \\");
        c = s[i++];
      }
      if (static_cast<unsigned char>(c) < 32 || c == 127)
        fail(line, "a code cannot hold a control character");
      code += c;
    }
    if (!closed) fail(line, "missing closing quote");
    SkipBlanks(s, i);
    if (i != s.size()) fail(line, "unexpected text after the closing quote");
    if (code.empty()) fail(line, "empty code");
    auto [it, fresh] = seen.emplace(code, line);
    if (!fresh) fail(line, "the same code is already listed on line " + std::to_string(it->second));
    list->push_back(std::move(code));
  }
  if (seen.empty()) throw CodesError(name + ": lists no access code");
  return codes;
}

Codes LoadCodes(const std::string& path, bool must_exist) {
  const std::string name = ShownPath(path);
  con::SmallFile file = con::ReadSmallFile(path, kMaxCodesFileBytes);
  using Status = con::SmallFile::Status;
  // A default place that cannot hold a file is as good as empty; a name
  // given on the command line must exist, so there it stays an error.
  if (!must_exist && (file.status == Status::Missing || file.status == Status::NoPlace))
    return Codes::Defaults();
  if (file.status == Status::Missing) throw CodesError(name + ": no such file");
  if (file.status != Status::Read) throw CodesError(name + ": " + file.what);
  return ParseCodes(file.text, name);
}

}  // namespace game
