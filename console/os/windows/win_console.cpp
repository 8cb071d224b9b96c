#include "console/os/windows/win_console.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <string_view>
#include <exception>
#include <string>
#include <vector>

#include "console/term_width.h"
#include <stdexcept>

namespace con {

namespace {

// Windows' own exit status of a program ended by Ctrl+C.
constexpr UINT kControlCExit = 0xC000013A;


// What the console was like before the game, and the lock that keeps the
// control handler (another thread) from restoring in the middle of a frame.
struct Saved {
  CRITICAL_SECTION lock;
  bool active = false;
  HANDLE in = nullptr, out = nullptr;
  HANDLE buf = INVALID_HANDLE_VALUE;  // the game's own screen buffer
  DWORD in_mode = 0, out_mode = 0;
  UINT out_cp = 0;
  CONSOLE_CURSOR_INFO cursor{};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  bool resized = false;  // the game's window was given its size
  bool timer = false;    // the 1 ms timer resolution is on
  // The console passes escape sequences on to a terminal behind it, unread
  // (wine in a Unix terminal): that terminal's alternate screen is used too.
  bool passthrough = false;
};
Saved g;

void WriteConsoleBytes(const char* p, size_t n) {
  while (n > 0) {
    DWORD w = 0;
    if (!WriteFile(g.buf, p, static_cast<DWORD>(std::min<size_t>(n, 1 << 20)), &w, nullptr) || w == 0)
      return;
    p += w;
    n -= w;
  }
}

// Writes escape sequences to the player's own buffer: to a console that
// reads them, or to the terminal behind a console that passes them on unread
// (wine's without a window of its own).
void WriteSequences(std::string_view seq) {
  DWORD mode = 0, written = 0;
  const UINT cp = GetConsoleOutputCP();
  GetConsoleMode(g.out, &mode);
  SetConsoleMode(g.out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  SetConsoleOutputCP(CP_UTF8);
  WriteFile(g.out, seq.data(), static_cast<DWORD>(seq.size()), &written, nullptr);
  SetConsoleOutputCP(cp);
  SetConsoleMode(g.out, mode);
}

// Puts everything back in reverse order. Safe to call from any thread, any
// number of times.
void Restore() {
  EnterCriticalSection(&g.lock);
  if (g.active) {
    g.active = false;
    // The player's own screen, untouched: the game drew on a buffer of its own.
    SetConsoleActiveScreenBuffer(g.out);
    if (g.passthrough) WriteSequences("\x1b[?1049l");
    if (g.resized) {
      // The window as it was (a console may keep the game's size for it).
      SetConsoleScreenBufferSize(g.out, g.info.dwSize);
      SetConsoleWindowInfo(g.out, TRUE, &g.info.srWindow);
    }
    SetConsoleOutputCP(g.out_cp);
    FlushConsoleInputBuffer(g.in);
    SetConsoleMode(g.in, g.in_mode);
    if (g.timer) timeEndPeriod(1);
    g.timer = false;
  }
  LeaveCriticalSection(&g.lock);
}

// What must be written before the process ends (the run's closing bytes).
void (*volatile g_last_words)() = nullptr;
// The line to leave on standard error then (SetEndLine).
char g_end_line[1024];
std::atomic<size_t> g_end_line_size{0};

// The run's file ends first: a closed window gives the process only a few
// seconds, and the file matters more than a console that is going away.
void LastWordsThenRestore() {
  if (g_last_words) g_last_words();
  Restore();
  const size_t n = g_end_line_size.load();
  if (n > 0) {
    DWORD w = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), g_end_line, static_cast<DWORD>(n), &w, nullptr);
  }
}

// Ends the process at once once the run is written and the console is back.
// Not ExitProcess: that stops the other threads wherever they are (the
// game's, the run file's flusher), perhaps holding a lock of the runtime
// that its clean-up then waits for forever; under wine it hung that way
// now and then. Nothing is left to clean up.
[[noreturn]] void EndNow() {
  TerminateProcess(GetCurrentProcess(), kControlCExit);
  ExitProcess(kControlCExit);  // not reached
}

// Ctrl+Break, closing the window, logoff and shutdown come here, on a thread
// of their own (Ctrl+C is a key while the game runs).
BOOL WINAPI OnControl(DWORD type) {
  LastWordsThenRestore();
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) EndNow();
  return FALSE;  // the system's own handler ends the process
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  Restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

std::terminate_handler g_previous_terminate = nullptr;

void OnTerminate() {
  Restore();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

int ArrowIndex(uint16_t vk) {
  switch (vk) {
    case VK_LEFT:
      return static_cast<int>(Key::Left);
    case VK_UP:
      return static_cast<int>(Key::Up);
    case VK_RIGHT:
      return static_cast<int>(Key::Right);
    case VK_DOWN:
      return static_cast<int>(Key::Down);
    default:
      return -1;
  }
}

}  // namespace

// Each cell as the console stores it: a glyph the console draws two columns
// wide fills both cells (lead and trail), one it draws narrow gets the
// partner the renderer would give it. `packed`: each cell's character and
// attributes in one number, to compare.
namespace {
void CellsOf(const Screen& screen, bool wide_ambiguous, std::vector<CHAR_INFO>& cells,
             std::vector<uint32_t>& packed) {
  for (int line = 0; line < kLines; ++line) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = screen.At(line, c);
      CHAR_INFO& ci = cells[static_cast<size_t>(line * kCols + c)];
      ci.Attributes = cell.attr;
      char32_t ch = cell.ch;
      if (cell.cont) {
        const Cell& lead = screen.At(line, c - 1);
        const bool two = TerminalColumns(lead.ch, wide_ambiguous) == 2;
        // Wine's console writes every cell's character to the terminal it
        // runs in, a lead's glyph taking two columns there: the trail holds
        // a zero-width space, which adds nothing. Its own window draws every
        // cell, that space as a box: there the trail is blank.
        ch = two ? (g.passthrough ? U'\u200b' : U' ') : NarrowPartner(lead.ch);
        if (two) ci.Attributes |= COMMON_LVB_TRAILING_BYTE;
      } else if (cell.wide && TerminalColumns(cell.ch, wide_ambiguous) == 2) {
        ci.Attributes |= COMMON_LVB_LEADING_BYTE;
      }
      ci.Char.UnicodeChar = static_cast<WCHAR>(ch > 0xFFFF ? U'?' : ch);
      packed[static_cast<size_t>(line * kCols + c)] =
          static_cast<uint32_t>(ci.Char.UnicodeChar) | static_cast<uint32_t>(ci.Attributes) << 16;
    }
  }
}
}  // namespace

void SetLastWords(void (*last_words)()) { g_last_words = last_words; }

void SetEndLine(std::string_view line) {
  g_end_line_size = 0;  // a handler meanwhile writes nothing rather than half a line
  const size_t n = std::min(line.size(), sizeof g_end_line);
  std::memcpy(g_end_line, line.data(), n);
  g_end_line_size = n;
}

WinConsoleBackend::WinConsoleBackend(const TerminalOptions& options) {
  static bool lock_made = [] {
    InitializeCriticalSection(&g.lock);
    return true;
  }();
  (void)lock_made;
  g.in = GetStdHandle(STD_INPUT_HANDLE);
  g.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD out_mode = 0;
  if (!GetConsoleMode(g.in, &g.in_mode) || !GetConsoleMode(g.out, &out_mode))
    throw NotATerminal(NotAConsoleMessage());
  g.buf = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (g.buf == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make a console screen buffer");
  // Escape sequences, and a line feed that only moves down (no frame has one).
  const DWORD vt_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                        ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  if (!SetConsoleMode(g.buf, vt_mode)) {
    CloseHandle(g.buf);
    throw std::runtime_error(
        "this console cannot show the game: it needs Windows 10 or later "
        "(virtual terminal sequences)");
  }
  // Wine's console takes the mode but not the sequences: it keeps them as
  // text (passing them on to a Unix terminal behind its back). Asked where
  // a cursor move leaves the cursor, such a console gets character cells.
  const COORD home = {0, 0};
  SetConsoleCursorPosition(g.buf, home);
  WriteConsoleBytes("\x1b[2;3H", 6);  // not shown: the buffer is not active yet
  CONSOLE_SCREEN_BUFFER_INFO probe{};
  GetConsoleScreenBufferInfo(g.buf, &probe);
  cells_ = !(probe.dwCursorPosition.X == 2 && probe.dwCursorPosition.Y == 1);
  if (cells_) SetConsoleMode(g.buf, ENABLE_PROCESSED_OUTPUT);

  g.out_cp = GetConsoleOutputCP();
  GetConsoleScreenBufferInfo(g.out, &g.info);
  g.resized = false;
  g.active = true;
  g.passthrough = cells_ && !IsWindowVisible(GetConsoleWindow());
  if (g.passthrough) WriteSequences("\x1b[?1049h");
  SetConsoleActiveScreenBuffer(g.buf);
  // The game's buffer is exactly its window: no scrolling. A console window
  // smaller than the field grows to fit it, as "mode con" would make it; a
  // host that will not resize (a terminal tab) keeps its size and the game
  // waits to be given room. The player's buffer keeps its own size.
  const SMALL_RECT win = g.info.srWindow;
  const SHORT width = static_cast<SHORT>(std::max(win.Right - win.Left + 1, kCols));
  const SHORT height = static_cast<SHORT>(std::max(win.Bottom - win.Top + 1, kLines));
  const SMALL_RECT fit = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  SetConsoleScreenBufferSize(g.buf, COORD{width, height});
  g.resized = SetConsoleWindowInfo(g.buf, TRUE, &fit);
  SetConsoleOutputCP(CP_UTF8);
  // Key events only, Ctrl+C among them; no line editing, no echo, and no
  // quick edit (a click would freeze the game while text is selected).
  SetConsoleMode(g.in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  // Frames last 10 to 50 ms: the default 15.6 ms timer tick would round them.
  g.timer = timeBeginPeriod(1) == TIMERR_NOERROR;
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
  g_previous_terminate = std::set_terminate(OnTerminate);

  ReadSize();
  bool wide = options.ambiguous == TerminalOptions::Ambiguous::Wide ||
              (options.ambiguous == TerminalOptions::Ambiguous::Measure && MeasureWide());
  renderer_.SetWideAmbiguous(wide);
  holds_.SetReleaseEvents(true);  // console input has true releases
  SetCursorVisible(true);         // until the game hides it
  Clear();
  now_ms_ = NowMs();
}

WinConsoleBackend::WinConsoleBackend(VtConsole& vt, bool wide_ambiguous) : vt_(&vt), vt_open_(true) {
  ReadSize();
  renderer_.SetWideAmbiguous(wide_ambiguous);
  holds_.SetReleaseEvents(true);
  SetCursorVisible(true);
  input_ended_ = true;
  now_ms_ = NowMs();
}

WinConsoleBackend::~WinConsoleBackend() { Leave(nullptr); }

void WinConsoleBackend::Leave(const Screen* final_screen) {
  if (vt_) {
    if (!vt_open_) return;
    vt_open_ = false;
    if (final_screen) {
      std::string dump;
      renderer_.Dump(*final_screen, dump);
      vt_->WritePlayer(dump);
    }
    return;
  }
  if (!g.active) return;
  Restore();
  SetConsoleCtrlHandler(OnControl, FALSE);
  SetUnhandledExceptionFilter(nullptr);
  std::set_terminate(g_previous_terminate);
  CloseHandle(g.buf);
  g.buf = INVALID_HANDLE_VALUE;
  if (!final_screen) return;
  // The last screen stays in view on the player's own screen, in its colours,
  // up to its last line with something visible; then the colours go back.
  if (!cells_) {
    std::string dump;
    renderer_.Dump(*final_screen, dump);
    WriteSequences(dump);
    return;
  }
  int last = kLines - 1;
  auto blank = [&](int line) {
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = final_screen->At(line, c);
      if (cell.ch != U' ' || (cell.attr & 0xF0) != 0) return false;
    }
    return true;
  };
  while (last >= 0 && blank(last)) --last;
  if (g.passthrough) {
    // Wine in a Unix terminal keeps escape sequences as text, and draws that
    // text there again later, over the screen: the rows go in as cells, as
    // the frames did, below the player's last line (line feeds make room).
    const int rows = last + 1;
    DWORD written = 0;
    for (int i = 0; i < rows; ++i) WriteConsoleW(g.out, L"\r\n", 2, &written, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (rows == 0 || !GetConsoleScreenBufferInfo(g.out, &info)) return;
    std::vector<CHAR_INFO> cells(static_cast<size_t>(kLines * kCols));
    std::vector<uint32_t> packed(cells.size());
    CellsOf(*final_screen, renderer_.WideAmbiguous(), cells, packed);
    const SHORT top = static_cast<SHORT>(std::max(0, info.dwCursorPosition.Y - rows));
    SMALL_RECT rect = {0, top, static_cast<SHORT>(kCols - 1), static_cast<SHORT>(top + rows - 1)};
    WriteConsoleOutputW(g.out, cells.data(), COORD{kCols, kLines}, COORD{0, 0}, &rect);
    return;
  }
  for (int line = 0; line <= last; ++line) {
    for (int c = 0; c < kCols;) {
      const uint8_t attr = final_screen->At(line, c).attr;
      std::string run;
      for (; c < kCols && final_screen->At(line, c).attr == attr; ++c)
        if (!final_screen->At(line, c).cont) renderer_.AppendGlyph(final_screen->At(line, c), run);
      SetConsoleTextAttribute(g.out, attr);
      std::wstring w(run.size(), L'\0');
      w.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, run.data(), static_cast<int>(run.size()),
                                                       w.data(), static_cast<int>(w.size()))));
      DWORD written = 0;
      WriteConsoleW(g.out, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
    }
    SetConsoleTextAttribute(g.out, g.info.wAttributes);
    DWORD written = 0;
    WriteConsoleW(g.out, L"\r\n", 2, &written, nullptr);
  }
}

void WinConsoleBackend::SetCursorVisible(bool on) {
  cursor_visible_ = on;
  renderer_.SetCursorVisible(on);
}

// Where the cursor ends after a "●" tells how this console draws the
// ambiguous glyphs.
bool WinConsoleBackend::MeasureWide() {
  const COORD at = {0, 1};
  SetConsoleCursorPosition(g.buf, at);
  DWORD written = 0;
  WriteConsoleW(g.buf, L"\u25cf", 1, &written, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(g.buf, &info) && info.dwCursorPosition.Y == 1 &&
         info.dwCursorPosition.X == 2;
}

void WinConsoleBackend::ReadSize() {
  if (vt_) {
    vt_->Size(cols_, rows_);
    return;
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(g.buf, &info)) {
    cols_ = info.srWindow.Right - info.srWindow.Left + 1;
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    top_ = info.srWindow.Top + (rows_ - kLines) / 2;
    left_ = info.srWindow.Left + (cols_ - kCols) / 2;
  }
}

void WinConsoleBackend::Clear() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(g.buf, &info);
  const DWORD n = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(g.buf, L' ', n, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(g.buf, 0x07, n, COORD{0, 0}, &done);
  shown_cells_.clear();
  cursor_shown_ = -1;
}

void WinConsoleBackend::ShowText(const std::string& utf8) {
  if (!cells_) {
    Send("\x1b[0m\x1b[2J\x1b[H" + utf8);
    return;
  }
  Clear();
  SetConsoleCursorPosition(g.buf, COORD{0, 0});
  std::wstring w(utf8.begin(), utf8.end());  // ASCII
  DWORD written = 0;
  WriteConsoleW(g.buf, w.data(), static_cast<DWORD>(w.size()), &written, nullptr);
}


void WinConsoleBackend::PresentCells(const Screen& screen) {
  std::vector<CHAR_INFO> cells(static_cast<size_t>(kLines * kCols));
  std::vector<uint32_t> packed(cells.size());
  CellsOf(screen, renderer_.WideAmbiguous(), cells, packed);
  int first = 0, last = kLines - 1;
  if (shown_cells_.size() == packed.size()) {
    auto row_same = [&](int line) {
      return std::equal(packed.begin() + line * kCols, packed.begin() + (line + 1) * kCols,
                        shown_cells_.begin() + line * kCols);
    };
    while (first <= last && row_same(first)) ++first;
    while (last >= first && row_same(last)) --last;
  }
  if (first <= last) {
    SMALL_RECT rect = {static_cast<SHORT>(left_), static_cast<SHORT>(top_ + first),
                       static_cast<SHORT>(left_ + kCols - 1), static_cast<SHORT>(top_ + last)};
    EnterCriticalSection(&g.lock);
    if (g.active)
      WriteConsoleOutputW(g.buf, cells.data(), COORD{kCols, kLines}, COORD{0, static_cast<SHORT>(first)},
                          &rect);  // one write per frame
    LeaveCriticalSection(&g.lock);
    shown_cells_ = std::move(packed);
  }
  if (cursor_visible_) {
    SetConsoleCursorPosition(g.buf, COORD{static_cast<SHORT>(left_ + screen.CursorCol()),
                                          static_cast<SHORT>(top_ + screen.CursorLine())});
  }
  if (cursor_shown_ != (cursor_visible_ ? 1 : 0)) {
    CONSOLE_CURSOR_INFO ci = {25, cursor_visible_ ? TRUE : FALSE};
    SetConsoleCursorInfo(g.buf, &ci);
    cursor_shown_ = cursor_visible_ ? 1 : 0;
  }
}

void WinConsoleBackend::Send(const std::string& bytes) {
  if (vt_) {
    vt_->Write(bytes);
    return;
  }
  EnterCriticalSection(&g.lock);
  if (g.active) WriteConsoleBytes(bytes.data(), bytes.size());
  LeaveCriticalSection(&g.lock);
}

void WinConsoleBackend::TypeUtf16(char16_t ch) {
  char32_t cp = ch;
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    high_surrogate_ = ch;
    return;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    if (high_surrogate_ == 0) return;
    cp = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (ch - 0xDC00);
  }
  high_surrogate_ = 0;
  std::string utf8;
  AppendUtf8(utf8, cp);
  for (char b : utf8) typed_.push_back(static_cast<unsigned char>(b));
}

void WinConsoleBackend::HandleKey(uint16_t vk, bool down, char16_t ch, int repeat) {
  const int arrow = ArrowIndex(vk);
  if (arrow >= 0) {
    const Key key = static_cast<Key>(arrow);
    const bool was_down = down_[static_cast<size_t>(arrow)];
    down_[static_cast<size_t>(arrow)] = down;
    if (!down) {
      holds_.Release(key, now_ms_);
    } else if (was_down) {
      holds_.Repeat(key, now_ms_);
    } else {
      holds_.Press(key, now_ms_);
      ++arrow_presses_;
    }
    return;
  }
  // A character typed with Alt and the number pad comes with the release of Alt.
  if (!down && !(vk == VK_MENU && ch != 0)) return;
  if (ch == 0) return;  // Shift, Ctrl and the like alone
  if (ch == 3 || ch == 0x1c) {
    // Ctrl+C and Ctrl+\ end the game at once, as Ctrl+C ends a console program.
    LastWordsThenRestore();
    EndNow();
  }
  for (int i = 0; i < std::clamp(repeat, 1, 64); ++i) TypeUtf16(ch);
}

void WinConsoleBackend::Pump(int64_t deadline) {
  int64_t now = NowMs();
  DWORD timeout = deadline < 0 ? INFINITE : static_cast<DWORD>(std::max<int64_t>(0, deadline - now));
  if (resized_) timeout = 0;
  if (vt_) {
    if (vt_->WaitResized(resized_ ? 0 : deadline < 0 ? -1 : static_cast<int>(timeout))) resized_ = true;
  } else if (input_ended_) {
    if (deadline < 0) return;
    ::Sleep(timeout);
  } else if (WaitForSingleObject(g.in, timeout) == WAIT_FAILED) {
    input_ended_ = true;
  }
  now_ms_ = NowMs();
  DWORD pending = 0;
  while (!input_ended_ && GetNumberOfConsoleInputEvents(g.in, &pending) && pending > 0) {
    INPUT_RECORD records[128];
    DWORD got = 0;
    if (!ReadConsoleInputW(g.in, records, 128, &got) || got == 0) break;
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
        HandleKey(k.wVirtualKeyCode, k.bKeyDown, static_cast<char16_t>(k.uChar.UnicodeChar),
                  k.wRepeatCount);
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized_ = true;
      } else if (r.EventType == FOCUS_EVENT && !r.Event.FocusEvent.bSetFocus) {
        // The releases go to the window that has the keyboard now.
        holds_.ReleaseAll();
        down_ = {};
      }
    }
  }
  if (resized_) {
    resized_ = false;
    ReadSize();
    full_redraw_ = true;
  }
  RedrawIfDue();
}

void WinConsoleBackend::Draw(const Screen& screen) {
  if (cells_)
    PresentCells(screen);
  else
    WaitingBackend::Draw(screen);
}

}  // namespace con
