// Prints the text that flipside.exe shows in its console (the active screen
// buffer), one line per row, to standard output: tests read wine's console
// window through it. `console_peek SECONDS` prints a look every 10 ms for
// that long, each after a line "@@ MS" (ms since the first); `console_peek
// zwsp` prints how many cells hold a zero-width space. Status 2 when there
// is no flipside.exe to look at.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

DWORD FindGame() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W p{};
  p.dwSize = sizeof p;
  DWORD pid = 0;
  for (BOOL ok = Process32FirstW(snap, &p); ok; ok = Process32NextW(snap, &p))
    if (lstrcmpiW(p.szExeFile, L"flipside.exe") == 0) pid = p.th32ProcessID;
  CloseHandle(snap);
  return pid;
}

// Cells of the console's window that hold a zero-width space (wine's own
// window draws one as a box).
int ZeroWidthCells(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return -1;
  std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
  int count = 0;
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    DWORD n = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &n);
    for (DWORD i = 0; i < n; ++i) count += row[i] == L'\u200b';
  }
  return count;
}

// The rows of the console's window as UTF-8 lines, trailing blanks dropped.
bool Look(HANDLE out, std::string& text) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  std::vector<wchar_t> row(static_cast<size_t>(info.dwSize.X));
  std::vector<WORD> attrs(row.size());
  for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
    DWORD n = 0, got = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &n);
    ReadConsoleOutputAttribute(out, attrs.data(), static_cast<DWORD>(attrs.size()), COORD{0, y}, &got);
    std::wstring line;
    for (DWORD i = 0; i < n; ++i)
      // The second half of a wide glyph: a zero-width space, or a blank so marked.
      if (row[i] != L'\u200b' && !(i < got && (attrs[i] & COMMON_LVB_TRAILING_BYTE))) line += row[i];
    while (!line.empty() && line.back() == L' ') line.pop_back();
    line += L'\n';
    char buf[4096];
    int len = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), buf,
                                  sizeof buf, nullptr, nullptr);
    text.append(buf, static_cast<size_t>(len));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool zwsp = argc > 1 && std::string(argv[1]) == "zwsp";
  const DWORD watch_ms = argc > 1 && !zwsp ? static_cast<DWORD>(std::atof(argv[1]) * 1000) : 0;
  HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  const DWORD pid = FindGame();
  FreeConsole();
  if (pid == 0 || !AttachConsole(pid)) return 2;
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (zwsp) {
    const std::string text = std::to_string(ZeroWidthCells(out)) + "\n";
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
  }
  const DWORD start = GetTickCount();
  do {
    std::string text;
    if (watch_ms > 0) text = "@@ " + std::to_string(GetTickCount() - start) + "\n";
    if (!Look(out, text)) return 2;
    DWORD written = 0;
    WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (watch_ms > 0) Sleep(10);
  } while (GetTickCount() - start < watch_ms);
  return 0;
}
