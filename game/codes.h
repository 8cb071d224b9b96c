// The access codes: a setting that maps typed codes to play modes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class Mode { Practice, Immortal, Custom, Fragile, Normal, None };

struct Codes {
  // Codes of each mode, in the order modes are tried.
  std::vector<std::string> practice, immortal, custom, fragile, normal;

  static Codes Defaults();
  // First mode (practice, immortal, custom, fragile, normal) with an equal code.
  Mode Match(std::string_view code) const;
};

// A configuration file that cannot be used: names the file and the line.
struct CodesError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The configuration file's place: $XDG_CONFIG_HOME/flipside/codes, else
// $HOME/.config/flipside/codes (%APPDATA%\flipside\codes on Windows); empty
// when neither is set (an empty or relative value counts as unset).
std::string DefaultCodesPath();

// Reads the codes from `path`. A file that exists replaces the whole table.
// Its lines:
//   # a comment           (the first non-blank character is '#')
//                         (blank lines are skipped)
//   normal = "hold on 3"  (a mode, '=', a code in double quotes)
// The mode is practice, immortal, custom, fragile or normal; a mode may have
// any number of codes, none included. The code is taken exactly as written
// between the quotes, blanks included; inside them \" stands for a quote and
// \\ for a backslash. Blanks may stand around the mode, the '=' and the
// quoted code, nothing else may follow it. An empty code, a code with a
// control character (it could never be typed), the same code twice and a
// file without any code are errors.
// A missing file gives the defaults unless `must_exist`, and so does a path
// through something that is no folder. Only a regular file
// of at most kMaxCodesFileBytes is read: a directory, a FIFO or a device (which
// could block or never end) is refused without opening it for long. A file
// that cannot be used throws CodesError, "FILE:LINE: what" (or "FILE: what").
Codes LoadCodes(const std::string& path, bool must_exist);

// A codes file is a few lines; anything larger is a mistake.
inline constexpr size_t kMaxCodesFileBytes = 64 * 1024;

// Parses the text of a codes file; `name` stands for the file in messages.
// Messages name the line and what is wrong in it, never any of its bytes: a
// code is a secret, and a stray escape byte must not reach the terminal.
Codes ParseCodes(std::string_view text, const std::string& name);

// `path` (or any text from outside: an argument) as it can be shown in a
// message: each control character (C0, DEL, and the C1 controls in UTF-8)
// becomes '?', so no escape sequence reaches the terminal.
std::string ShownPath(std::string_view path);

}  // namespace game
