#include "console/console.h"

#include <charconv>

namespace con {

namespace {
constexpr int kEnter = 13;
constexpr int kNewline = 10;
constexpr int kCtrlD = 4;
bool IsBackspace(int k) { return k == 8 || k == 127; }
}  // namespace

// The typed input behind `ReadInt`: a line at a time, echoed, like the
// line-buffered console input that `std::cin` reads.
class Console::LineBuf : public std::streambuf {
 public:
  explicit LineBuf(Console& c) : c_(c) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    line_.clear();
    for (;;) {
      c_.Present();
      int k = c_.backend_.ReadKey();
      if (k == kEndOfInput || k == kCtrlD) break;
      if (k == kEnter || k == kNewline) {
        line_ += '\n';
        c_.screen_.Write("\n");
        break;
      }
      if (IsBackspace(k)) {
        if (!line_.empty()) {
          line_.pop_back();
          c_.EraseBack();
        }
        continue;
      }
      if (k < 32 || k > 126) continue;
      line_ += static_cast<char>(k);
      c_.screen_.Write(std::string_view(&line_.back(), 1));
    }
    c_.Present();
    if (line_.empty()) return traits_type::eof();
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  Console& c_;
  std::string line_;
};

Console::Console(Backend& backend)
    : backend_(backend),
      linebuf_(std::make_unique<LineBuf>(*this)),
      in_(std::make_unique<std::istream>(linebuf_.get())) {}

Console::~Console() = default;

void Console::EraseBack() {
  int line = screen_.CursorLine(), col = screen_.CursorCol();
  if (col > 0) {
    screen_.MoveTo(line, col - 1);
    screen_.Write(" ");
    screen_.MoveTo(line, col - 1);
  }
}

void Console::Put(int value) { Put(std::to_string(value)); }

void Console::PutF1(double value) {
  // The same text as printf's "%0.1f" (both round the exact value to one
  // decimal, ties to even) at a fifth of the cost: the runner's health is
  // written this way every frame. Room for the largest double's 309 digits.
  char buf[320];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1).ptr;
  Put(std::string_view(buf, static_cast<size_t>(end - buf)));
}

void Console::Cls() {
  if (observer_) observer_->OnCls();
  screen_.Cls();
}

void Console::ColorCommand(std::string_view xy) {
  auto hex = [](char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return 0;
  };
  if (xy.size() != 2) return;
  const auto attr = static_cast<uint8_t>(hex(xy[0]) << 4 | hex(xy[1]));
  if (observer_) observer_->OnRecolor(attr);
  screen_.Recolor(attr);
}

void Console::Pause() {
  // The console's own prompt; the game erases 27 columns where it stood.
  screen_.Write("请按任意键继续. . .");
  Present();
  backend_.WaitAnyKey();
}

void Console::Present() {
  backend_.Present(screen_);
  screen_.ClearDirty();
}

void Console::Sleep(int ms) {
  Present();
  backend_.Sleep(ms);
}

int Console::Getch() {
  Present();
  return backend_.ReadKey();
}

std::string Console::ReadLine() {
  std::string line;
  Present();
  for (;;) {
    int k = backend_.ReadKey();
    if (k == kEndOfInput || k == kCtrlD || k == kEnter || k == kNewline) break;
    if (IsBackspace(k)) {
      // Drop one whole character, however many bytes it took.
      while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.pop_back();
      if (!line.empty()) line.pop_back();
      continue;
    }
    line += static_cast<char>(k);
  }
  return line;
}

bool Console::ReadInt(int& value) {
  *in_ >> value;
  return static_cast<bool>(*in_);
}

}  // namespace con
