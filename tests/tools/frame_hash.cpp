// Plays whole seeded runs headless (the immortal code, no keys), then the
// other modes with keys (holds, taps, a pause, the prompts' answers) for
// 3000 sleeps each, and prints, for each, how many frames were presented,
// their bytes and a hash of every byte the terminal would have received.
// Built for Linux, for Windows and for WebAssembly, all must print the same
// lines: the same rules draw the same screens.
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

// Ends a run that would not end by itself.
struct Enough {};

void Print(const char* what, uint32_t seed, bool wide, const char* end, const HashingBackend& b) {
  std::cout << what << " seed " << seed << (wide ? " wide" : " narrow") << ": end " << end << ", "
            << b.presents << " frames, " << b.bytes << " bytes, hash " << std::hex << b.hash << std::dec
            << "\n";
}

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
      Print("immortal", seed, wide, end == game::RunEnd::Win ? "won" : "other", backend);
    }
  }
  // The other modes with keys; practice and custom answer their prompts.
  const struct {
    const char* name;
    const char* code;
    const char* answers[2];
  } modes[] = {
      {"normal", "Pelican mist", {}},
      {"fragile", "Frost bowls", {}},
      {"practice", "Bluntwater deck", {"4"}},
      {"custom", "Pass us thermodynamic spectacles", {"5", "777"}},
  };
  for (const auto& m : modes) {
    for (bool wide : {false, true}) {
      HashingBackend backend;
      backend.renderer.SetWideAmbiguous(wide);
      backend.renderer.SetCursorVisible(true);
      backend.TypeLine(m.code);
      for (const char* a : m.answers)
        if (a) backend.TypeLine(a);
      // Taps of up (a double jump), holds of right and left, down, a pause.
      for (int64_t t = 2000; t < 40000; t += 3700) {
        backend.HoldDuring(con::Key::Up, t, t + 40);
        backend.HoldDuring(con::Key::Up, t + 300, t + 340);
        backend.HoldDuring(con::Key::Right, t + 900, t + 2100);
        backend.HoldDuring(con::Key::Down, t + 2400, t + 2460);
        backend.HoldDuring(con::Key::Left, t + 2800, t + 3300);
      }
      backend.Type(' ', 9000);
      backend.Type('x', 9500);
      backend.EndInputWhenExhausted(true);
      backend.on_sleep = [&backend](int) {
        if (backend.sleeps() >= 3000) throw Enough{};
      };
      con::Console console(backend);
      auto g = std::make_unique<game::Game>(console);
      const char* end = "stopped";
      try {
        end = g->Main([] { return 7u; }) == game::RunEnd::Win ? "won" : "other";
      } catch (const Enough&) {
      }
      Print(m.name, 7, wide, end, backend);
    }
  }
  return 0;
}
