#include "game/codes.h"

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

std::string DefaultCodesPath() { return {}; }

Codes LoadCodes(const std::string&, bool) { return Codes::Defaults(); }

}  // namespace game
