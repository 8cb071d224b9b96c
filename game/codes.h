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

}  // namespace game
