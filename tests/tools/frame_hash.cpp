// Plays whole seeded runs headless (the immortal code, no keys) and prints,
// for each, how many frames were presented, their bytes and a hash of every
// byte the terminal would have received. Built for Linux and for Windows,
// both must print the same lines: the same rules draw the same screens.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "console/term/renderer.h"
#include "game/game.h"

namespace {

class HashingBackend : public con::HeadlessBackend {
 public:
  void Present(const con::Screen& screen) override {
    out_.clear();
    renderer.Frame(screen, out_);
    for (char c : out_) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;  // FNV-1a
    bytes += out_.size();
    ++presents;
  }
  con::Renderer renderer;
  uint64_t hash = 1469598103934665603ull, bytes = 0, presents = 0;

 private:
  std::string out_;
};

}  // namespace

int main() {
  for (uint32_t seed : {1u, 2u}) {
    for (bool wide : {false, true}) {
      HashingBackend backend;
      backend.renderer.SetWideAmbiguous(wide);
      backend.renderer.SetCursorVisible(true);  // as the real backends start
      backend.TypeLine("Elk Rope at Sun");
      backend.EndInputWhenExhausted(true);
      con::Console console(backend);
      auto g = std::make_unique<game::Game>(console);  // too large for the stack
      const game::RunEnd end = g->Main([seed] { return seed; });
      std::cout << "seed " << seed << (wide ? " wide" : " narrow") << ": end "
                << static_cast<int>(end) << ", " << backend.presents << " frames, "
                << backend.bytes << " bytes, hash " << std::hex << backend.hash << std::dec
                << "\n";
    }
  }
  return 0;
}
