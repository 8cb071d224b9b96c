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
// $HOME/.config/flipside/codes; empty when neither variable is set.
std::string DefaultCodesPath();

// Reads the codes from `path`. A missing file gives the defaults unless
// `must_exist`. A file that cannot be used throws CodesError naming the file
// and the line.
Codes LoadCodes(const std::string& path, bool must_exist);

}  // namespace game
