#include "console/console.h"

#include <charconv>

#include "console/numbers.h"

namespace con {

int ti(float x) {
  float t = 10.0f * x;
  t = t + 5.0f;
  return TruncToInt(t) / 10;
}

uint8_t PaletteAttr(int index) {
  static constexpr uint8_t kPalette[15] = {0x0F, 0x0B, 0x0A, 0x0D, 0x0C, 0x0E, 0x09, 0x07,
                                           0x04, 0xB0, 0xD0, 0x05, 0x06, 0x08, 0x03};
  return kPalette[index];
}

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

void Console::Setpos(float row, float col) {
  // The console takes a pair of 16-bit coordinates.
  const int16_t c = static_cast<int16_t>(ti(4.0f * col) / 2);
  const int16_t l = static_cast<int16_t>(ti(row));
  if (observer_) observer_->OnMove(l, c);
  screen_.MoveTo(l, c);
}

void Console::Color(int index) {
  if (index < 0 || index > 14) return;
  if (observer_) observer_->OnAttr(PaletteAttr(index));
  screen_.SetAttr(PaletteAttr(index));
}

void Console::Put(std::string_view text) {
  if (observer_) observer_->OnText(text);
  screen_.Write(text);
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
