#include "console/term/keyparser.h"

#include <algorithm>

#include "console/numbers.h"

namespace con {

namespace {

constexpr char kEsc = 0x1B;
// A control sequence longer than this is garbage, not a key.
constexpr size_t kMaxSequence = 64;

bool IsParam(unsigned char b) { return b >= 0x30 && b <= 0x3F; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2F; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// "1;129:3" -> {{1}, {129, 3}}; an empty field or sub-field reads as -1.
std::vector<std::vector<int>> SplitParams(std::string_view p) {
  std::vector<std::vector<int>> fields(1, std::vector<int>(1, -1));
  for (char ch : p) {
    if (ch == ';') {
      fields.emplace_back(1, -1);
    } else if (ch == ':') {
      fields.back().push_back(-1);
    } else if (ch >= '0' && ch <= '9') {
      int& v = fields.back().back();
      v = std::min(v < 0 ? 0 : v, 100000000) * 10 + (ch - '0');
    }
  }
  return fields;
}

int Field(const std::vector<std::vector<int>>& f, size_t i, size_t sub, int def) {
  if (i >= f.size() || sub >= f[i].size() || f[i][sub] < 0) return def;
  return f[i][sub];
}

// Modifier bits of the keyboard protocol (value - 1), without caps and num lock.
constexpr int kShift = 1, kCtrl = 4;  // Alt (2) and the rest: no typed key
constexpr int kCapsLock = 64;
constexpr int kLockBits = kCapsLock | 128;

// The character a key code types when no text comes with it: the keypad's
// keys type their characters, Enter on the keypad is Enter; other functional
// keys (the private-use range) type nothing. -1: no character.
int TextOfKey(int code) {
  constexpr int kKeypad0 = 57399, kKeypadEnter = 57414;
  if (code >= kKeypad0 && code <= kKeypad0 + 9) return '0' + (code - kKeypad0);
  switch (code) {
    case 57409: return '.';
    case 57410: return '/';
    case 57411: return '*';
    case 57412: return '-';
    case 57413: return '+';
    case kKeypadEnter: return '\r';
    case 57415: return '=';
    case 57416: return ',';
    default: break;
  }
  if (code >= 0xE000 && code <= 0xF8FF) return -1;
  if (code <= 0 || code > 0x10FFFF) return -1;
  return code;
}

// Final byte A, B, C, D of an arrow key sequence.
Key ArrowOf(char fin) {
  static constexpr Key kArrow[4] = {Key::Up, Key::Down, Key::Right, Key::Left};
  return kArrow[fin - 'A'];
}

}  // namespace

void KeyParser::Feed(std::string_view bytes, int64_t now, std::vector<KeyEvent>& out) {
  bool had_pending = !pending_.empty();
  pending_.append(bytes);
  size_t pos = 0;
  while (pos < pending_.size()) {
    if (overlong_ != Overlong::None) {
      pos += SkipOverlong(std::string_view(pending_).substr(pos));
      continue;
    }
    size_t n = ParseOne(std::string_view(pending_).substr(pos), now, out);
    if (n == 0) break;
    pos += n;
  }
  pending_.erase(0, pos);
  // ParseOne gives up on an unfinished sequence longer than kMaxSequence, so
  // what waits here is never longer; this holds the bound whatever comes.
  if (pending_.size() > kMaxSequence) pending_.clear();
  // A cut-off sequence is timed from the read that brought its first byte.
  if (!pending_.empty() && (pos > 0 || !had_pending)) pending_since_ = now;
}

void KeyParser::Expire(int64_t now, std::vector<KeyEvent>& out) {
  if (pending_.empty() || SaturatingSub(now, pending_since_) < kEscWaitMs) return;
  // Nothing completed the sequence: the ESC was the Escape key, and what
  // followed it was typed after it.
  out.push_back({KeyEvent::Type::Typed, Key::Up, 27, 0, 0, now});
  pending_.erase(0, 1);
  Feed({}, now, out);
}

size_t KeyParser::SkipOverlong(std::string_view s) {
  size_t i = 0;
  for (; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (IsParam(b) && (overlong_ == Overlong::CsiParams || overlong_ == Overlong::Ss3)) continue;
    if (IsIntermediate(b) && overlong_ != Overlong::Ss3) {
      overlong_ = Overlong::CsiIntermediates;
      continue;
    }
    overlong_ = Overlong::None;
    // Its final byte ends it; a foreign byte breaks it off and is read anew.
    return IsFinal(b) ? i + 1 : i;
  }
  return i;
}

size_t KeyParser::ParseOne(std::string_view s, int64_t now, std::vector<KeyEvent>& out) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b != kEsc) {
    out.push_back({KeyEvent::Type::Typed, Key::Up, b, 0, 0, now});
    return 1;
  }
  if (s.size() < 2) return 0;
  if (s[1] == '[') {
    size_t i = 2;
    while (i < s.size() && IsParam(s[i])) ++i;
    size_t params_end = i;
    while (i < s.size() && IsIntermediate(s[i])) ++i;
    if (i >= s.size()) {
      if (s.size() <= kMaxSequence) return 0;  // the rest is on its way
      overlong_ = i > params_end ? Overlong::CsiIntermediates : Overlong::CsiParams;
      return s.size();
    }
    auto fin = static_cast<unsigned char>(s[i]);
    if (!IsFinal(fin)) return i;  // broken off by a foreign byte: drop what came before it
    if (fin == '[' && i == 2) {
      // The Linux console's F1-F5: ESC [ [ A .. E.
      return i + 2 <= s.size() ? i + 2 : 0;
    }
    if (i >= kMaxSequence) return i + 1;  // complete, but too long to be a key
    char inter = i > params_end ? s[params_end] : 0;
    Csi(s.substr(2, params_end - 2), inter, static_cast<char>(fin), now, out);
    return i + 1;
  }
  if (s[1] == 'O') {
    size_t i = 2;
    while (i < s.size() && IsParam(s[i])) ++i;
    if (i >= s.size()) {
      if (s.size() <= kMaxSequence) return 0;
      overlong_ = Overlong::Ss3;
      return s.size();
    }
    char fin = s[i];
    if (!IsFinal(static_cast<unsigned char>(fin))) return i;
    if (i >= kMaxSequence) return i + 1;  // the same length rule as CSI
    if (fin >= 'A' && fin <= 'D')
      out.push_back({KeyEvent::Type::ArrowPress, ArrowOf(fin), 0, 0, 0, now});
    return i + 1;
  }
  // ESC before another key (Alt+key, or Escape pressed twice): the Escape
  // key, then the next byte on its own.
  out.push_back({KeyEvent::Type::Typed, Key::Up, 27, 0, 0, now});
  return 1;
}

void KeyParser::Csi(std::string_view params, char inter, char fin, int64_t now,
                    std::vector<KeyEvent>& out) {
  using T = KeyEvent::Type;
  if (!params.empty() &&
      (params[0] == '?' || params[0] == '>' || params[0] == '=' || params[0] == '<')) {
    if (params[0] == '?' && inter == 0 && fin == 'u')
      out.push_back({T::KeyboardFlags, Key::Up, 0, 0, 0, now});
    if (params[0] == '?' && inter == 0 && fin == 'c')
      out.push_back({T::DeviceAttributes, Key::Up, 0, 0, 0, now});
    return;
  }
  if (inter != 0) return;
  auto f = SplitParams(params);
  int mods = (Field(f, 1, 0, 1) - 1) & ~kLockBits;
  int event = Field(f, 1, 1, 1);
  switch (fin) {
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      T type = event == 2 ? T::ArrowRepeat : event == 3 ? T::ArrowRelease : T::ArrowPress;
      out.push_back({type, ArrowOf(fin), 0, 0, 0, now});
      return;
    }
    case 'I':
    case 'O':
      if (params.empty())
        out.push_back({fin == 'I' ? T::FocusIn : T::FocusOut, Key::Up, 0, 0, 0, now});
      return;
    case 'R':
      if (f.size() == 2)
        out.push_back({T::CursorReport, Key::Up, 0, Field(f, 0, 0, 1), Field(f, 1, 0, 1), now});
      return;
    case 'u':
      break;
    default:
      return;  // other function keys, replies we did not ask for
  }
  // CSI code[:shifted[:base]] ; mods[:event] ; text u. With every key
  // reported as a code (flag 8) this is also how Enter, Tab, Backspace and
  // text keys arrive; their releases are never typed keys.
  if (event == 3) return;
  int code = Field(f, 0, 0, 0);
  auto typed = [&](int c) { out.push_back({T::Typed, Key::Up, c, 0, 0, now}); };
  if (mods & kCtrl) {
    if (mods & ~(kCtrl | kShift)) return;
    if (code == 'c')
      out.push_back({T::Interrupt, Key::Up, 0, 0, 0, now});
    else if (code == 'z')
      out.push_back({T::Suspend, Key::Up, 0, 0, 0, now});
    else if (code == '\\')
      out.push_back({T::Quit, Key::Up, 0, 0, 0, now});
    else if (code >= 'a' && code <= 'z')
      typed(code & 0x1F);  // Ctrl+D is 4, the end of input
    return;
  }
  if (mods & ~kShift) return;  // Alt, Super and the like: no typed key
  auto put = [&](int c) {
    if (c <= 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
    std::string utf8;
    AppendUtf8(utf8, static_cast<char32_t>(c));
    for (unsigned char b : utf8) typed(b);
  };
  // The text the key produces (flag 16), when the terminal sends it.
  if (f.size() > 2 && Field(f, 2, 0, -1) > 0) {
    for (int c : f[2]) put(c);
    return;
  }
  code = TextOfKey(code);
  if (code < 0) return;  // modifiers and other functional keys
  if (mods & kShift) {
    const int shifted = Field(f, 0, 1, -1);  // the shifted key (flag 4)
    if (shifted > 0)
      code = shifted;
    else if (code >= 'a' && code <= 'z')
      code -= 'a' - 'A';
  }
  // Caps lock turns letters over (and shifted ones back).
  if ((Field(f, 1, 0, 1) - 1) & kCapsLock) {
    if (code >= 'a' && code <= 'z')
      code -= 'a' - 'A';
    else if (code >= 'A' && code <= 'Z')
      code += 'a' - 'A';
  }
  put(code);
}

}  // namespace con
