#include "game/codes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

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

std::string DefaultCodesPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/flipside/codes";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.config/flipside/codes";
  return {};
}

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

Codes LoadCodes(const std::string& path, bool must_exist) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (st.type() == fs::file_type::not_found) {
    if (!must_exist) return Codes::Defaults();
    throw CodesError(path + ": no such file");
  }
  if (st.type() == fs::file_type::directory) throw CodesError(path + ": is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CodesError(path + ": cannot be read");

  // Messages name lines, never codes: a code is a secret of its own.
  auto fail = [&](int line, const std::string& what) {
    throw CodesError(path + ":" + std::to_string(line) + ": " + what);
  };

  Codes codes;
  std::map<std::string, int> seen;  // code -> the line that listed it
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::string_view s = text;
    // A file saved with CRLF line ends, or starting with a UTF-8 mark, reads the same.
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (line == 1 && s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    size_t i = 0;
    SkipBlanks(s, i);
    if (i == s.size() || s[i] == '#') continue;

    size_t start = i;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != '=') ++i;
    std::string_view mode = s.substr(start, i - start);
    std::vector<std::string>* list = ListOf(codes, mode);
    if (list == nullptr)
      fail(line, "unknown play mode \"" + std::string(mode) +
                     "\" (expected practice, immortal, custom, fragile or normal)");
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
  if (in.bad()) throw CodesError(path + ": cannot be read");
  if (seen.empty()) throw CodesError(path + ": lists no access code");
  return codes;
}

}  // namespace game
