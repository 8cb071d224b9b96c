/*
 * Turns the text of a small settings file into a Settings value. LoadSettings reads the file and
 * hands its text to ParseSettings, which consumes it line by line and stops at the first bad line
 * by throwing CodesError. No state outlives a call, so each load starts with lang unset.
 */
#include "game/settings.h"

#include "console/os/platform.h"
#include "game/codes.h"

namespace game {

std::string DefaultSettingsPath() { return con::SettingsPath("flipside", "settings"); }

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& name) {
  Settings settings;
  int line = 0;
  while (!text.empty()) {
    ++line;
    const size_t eol = text.find('\n');
    std::string_view s = text.substr(0, eol);
    // Without a final newline the rest is taken whole; npos + 1 would wrap to 0, remove nothing
    // and loop forever.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Saved with CRLF line ends, or starting with a UTF-8 mark: read the same.
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    // Must come before Trim, which strips only spaces and tabs and would leave the mark stuck to
    // the name.
    if (line == 1 && s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    s = Trim(s);
    if (s.empty() || s.front() == '#') continue;
    const size_t eq = s.find('=');
    auto fail = [&](const std::string& what) {
      throw CodesError(name + ":" + std::to_string(line) + ": " + what);
    };
    if (eq == std::string_view::npos || Trim(s.substr(0, eq)) != "lang")
      fail("not a setting (the one setting is: lang = zh or lang = en)");
    // A later lang line replaces an earlier one: "lang = zh" then "lang = en" gives en.
    settings.lang = ParseLang(Trim(s.substr(eq + 1)));
    if (!settings.lang) fail("lang takes zh (Chinese) or en (English)");
  }
  return settings;
}

Settings LoadSettings(const std::string& path) {
  if (path.empty()) return {};
  // A settings file is a line or two, as small as a codes file.
  con::SmallFile file = con::ReadSmallFile(path, kMaxCodesFileBytes);
  using Status = con::SmallFile::Status;
  if (file.status == Status::Missing || file.status == Status::NoPlace) return {};
  if (file.status != Status::Read) throw CodesError(ShownPath(path) + ": " + file.what);
  return ParseSettings(file.text, ShownPath(path));
}

}  // namespace game
