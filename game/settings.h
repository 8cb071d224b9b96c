// The player's settings file, beside the codes file: what the player wants
// every time without saying it on the command line (for now the language).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/texts.h"

namespace game {

struct Settings {
  std::optional<Lang> lang;  // unset: the game's own, Chinese
};

// $XDG_CONFIG_HOME/flipside/settings, else ~/.config/flipside/settings
// (%APPDATA%\flipside\settings on Windows); empty when there is no such place.
std::string DefaultSettingsPath();

// Parses a settings file; `name` stands for it in messages. Its lines:
//   # a comment   (the first non-blank character is '#'; blank lines skipped)
//   lang = en     (zh, the default, or en)
// Blanks may stand around the name, the '=' and the value. A line that is no
// setting, or a value the setting does not take, throws CodesError
// "FILE:LINE: what", the same as the codes file (it never repeats the line).
Settings ParseSettings(std::string_view text, const std::string& name);

// Reads the settings at `path`; a missing file (or no place for one) is no
// setting at all. A file that cannot be used throws CodesError.
Settings LoadSettings(const std::string& path);

}  // namespace game
