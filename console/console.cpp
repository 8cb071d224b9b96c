#include "console/console.h"
#include "console/numbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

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

namespace {
// The decimal digits of `v`, written backwards to end just before `end`;
// returns where they start.
char* Digits(uint64_t v, char* end) {
  do {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  return end;
}

// `value` in tenths, rounded as printf's "%0.1f" rounds: the exact binary
// value, a tie to the even tenth. False when the tenths would not fit in 64
// bits (|value| of 2^59 or more), or for an infinity or a NaN.
bool Tenths(double value, uint64_t& tenths) {
  const auto bits = BitCast<uint64_t>(value);
  const int biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased >= 1023 + 59) return false;
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  // |value| = mantissa / 2^shift, the mantissa below 2^53.
  const int shift = 1075 - std::max(biased, 1);
  if (shift <= 0) {
    tenths = (mantissa << -shift) * 10;  // below 2^59 * 10: no overflow
    return true;
  }
  // The mantissa times ten is below 2^57: below half a tenth once the
  // shift is over 57.
  const uint64_t scaled = mantissa * 10;
  if (shift > 57) {
    tenths = 0;
    return true;
  }
  tenths = scaled >> shift;
  const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (tenths & 1))) ++tenths;
  return true;
}
}  // namespace

// Numbers are written every frame (the status lines): without a string.
void Console::Put(int value) {
  char buf[12];
  const uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value))
                                       : static_cast<uint64_t>(value);
  char* p = Digits(magnitude, buf + sizeof buf);
  if (value < 0) *--p = '-';
  Put(std::string_view(p, static_cast<size_t>(buf + sizeof buf - p)));
}

void Console::PutF1(double value) {
  // The same text as printf's "%0.1f" (a negative zero, or a negative value
  // that rounds to zero, keeps its sign). The runner's health is written this
  // way every frame: in integers, without the general conversion and its
  // tables, which are code and data to bring back after every sleep.
  char buf[320];  // the largest double's 309 digits
  uint64_t tenths;
  if (!Tenths(value, tenths)) {
    const char* end = FixedOneDecimal(buf, buf + sizeof buf, value);
    Put(std::string_view(buf, static_cast<size_t>(end - buf)));
    return;
  }
  char* p = buf + sizeof buf;
  *--p = static_cast<char>('0' + tenths % 10);
  *--p = '.';
  p = Digits(tenths / 10, p);
  if (std::signbit(value)) *--p = '-';
  Put(std::string_view(p, static_cast<size_t>(buf + sizeof buf - p)));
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

void Console::Pause(std::string_view prompt) {
  // The console's own prompt; the game erases 27 columns where it stood.
  screen_.Write(prompt);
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
