// The operating-system side of the program on Windows: every text that names
// a file goes through the wide-character API, so any user name works.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <system_error>

#include "console/os/platform.h"
#include "console/os/read_at_most.h"
#include "console/os/windows/utf16.h"
#include "console/os/windows/win_console.h"

namespace con {

// Converts in two calls: the first only measures, the second fills. The explicit length keeps a
// terminating zero out of the count, so `w` has exactly the text's units. Empty text returns early
// because the API treats a length of 0 as an error.
std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// The length -1 makes both counts include the terminating zero: L"ab" gives n = 3, and the last
// byte is dropped again. An n of 1 is empty text and 0 a failed conversion; both come back empty.
std::string Utf8(const wchar_t* wide) {
  int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, s.data(), n, nullptr, nullptr);
  s.pop_back();  // the terminating zero
  return s;
}

// System messages end in a full stop and a line break, which would spoil the parentheses
// CannotRead puts around them.
std::string ErrorText(unsigned long error) {
  std::string text = std::system_category().message(static_cast<int>(error));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                           text.back() == ' '))
    text.pop_back();
  return text;
}

namespace {

// An environment variable as UTF-8; empty when unset.
std::string Environment(const wchar_t* name) {
  // Without a buffer the call returns the size with the terminating zero, with one the length
  // without it: a value of 4 units gives 5, then 4, and the resize cuts the spare zero.
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring w(n, L'\0');
  n = GetEnvironmentVariableW(name, w.data(), n);
  w.resize(n);
  return Utf8(w.c_str());
}

std::string CannotRead(DWORD error) { return "cannot be read (" + ErrorText(error) + ")"; }

// "C:\..." or "C:/...", or a "\\server\share" path; anything else is relative.
bool Absolute(const std::string& p) {
  // The separator after the colon matters: "C:x" is relative to the current folder of drive C. The
  // cast keeps bytes above 127 from reaching isalpha as negative values.
  return (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
          (p[2] == '\\' || p[2] == '/')) ||
         (p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/'));
}

}  // namespace

// A relative value counts as unset: the first variable then gives way to the second, and if that
// is not absolute either the result is empty.
std::string BaseFolder(const wchar_t* xdg_var, const wchar_t* windows_var) {
  std::string base = Environment(xdg_var);
  if (!Absolute(base)) base = Environment(windows_var);
  return Absolute(base) ? base : std::string();
}

std::unique_ptr<PlayBackend> OpenPlayBackend(const TerminalOptions& options) {
  return std::make_unique<WinConsoleBackend>(options);
}

bool StdioIsConsole() {
  DWORD mode = 0;
  // GetConsoleMode fails on a file or a pipe, so a redirected stream gives false.
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

const char* NotAConsoleMessage() { return "standard input and output must be a console"; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  // If the two ways of splitting the command line disagree on the count, `argv` is used as it
  // came.
  if (wide == nullptr || n != argc) {
    if (wide) LocalFree(wide);
    return std::vector<std::string>(argv, argv + argc);
  }
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::string SettingsPath(const std::string& app, const std::string& name) {
  const std::string base = BaseFolder(L"XDG_CONFIG_HOME", L"APPDATA");
  if (base.empty()) return {};
  return base + "\\" + app + "\\" + name;
}

SmallFile ReadSmallFile(const std::string& path, size_t max_bytes) {
  SmallFile f;
  auto refuse = SmallFile::Refuse;
  const std::string too_large = SmallFile::TooLarge(max_bytes);
  const std::wstring wpath = Wide(path);

  // Looked at before it is opened, as on Linux: a folder or an oversized
  // file is refused without opening it.
  WIN32_FILE_ATTRIBUTE_DATA attrs{};
  if (path.empty() || !GetFileAttributesExW(wpath.c_str(), GetFileExInfoStandard, &attrs)) {
    // An empty path counts as a missing file, which is what SettingsPath returns when it finds no
    // base folder.
    const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      f.status = SmallFile::Status::Missing;
      return f;
    }
    return refuse(CannotRead(error));
  }
  if (attrs.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return refuse("is a directory, not a file");
  // Widened before the shift, which would be undefined on 32 bits: high 1 and low 0 make
  // 4294967296 bytes.
  const uint64_t size = static_cast<uint64_t>(attrs.nFileSizeHigh) << 32 | attrs.nFileSizeLow;
  if (size > max_bytes) return refuse(too_large);

  // Sharing for writing lets a file open in an editor be read too, so it may still grow after its
  // size was taken.
  HANDLE h = CreateFileW(wpath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return refuse(CannotRead(GetLastError()));
  std::string error;
  // Checked before the first read, since reading a pipe or a device could block.
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_PIPE) {
    error = "is a pipe, not a regular file";
  } else if (type == FILE_TYPE_CHAR) {
    error = "is a device, not a regular file";
  } else if (type != FILE_TYPE_DISK) {
    error = "is not a regular file";
  } else {
    const bool read_all = ReadAtMost(f.text, size, max_bytes, [h](char* to, size_t n) -> long long {
      DWORD r = 0;
      if (!ReadFile(h, to, static_cast<DWORD>(n), &r, nullptr)) return -1;
      return r;
    });
    // The file can have outgrown the limit since the first look: with a limit of 100, ReadAtMost
    // stops at 101 bytes. The error code is fetched before CloseHandle can change it.
    if (!read_all)
      error = CannotRead(GetLastError());
    else if (f.text.size() > max_bytes)
      error = too_large;
  }
  CloseHandle(h);
  if (!error.empty()) return refuse(error);
  return f;
}

std::string ExecutablePath() {
  std::wstring w(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
  // A path that does not fit is cut and reported as the full buffer size, so that case yields no
  // path.
  if (n == 0 || n >= w.size()) return {};
  w.resize(n);
  return Utf8(w.c_str());
}

// The bytes go to a new file in the same folder, which takes over the name only once complete;
// until then an existing file at `path` stays untouched. Returns empty on success.
std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = Wide(path + ".part-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a taken name leads to the next number, as from ".part-42-0" to ".part-42-1"; another
    // error, such as a missing folder, would recur each time.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return ErrorText(GetLastError());
  }
  if (h == INVALID_HANDLE_VALUE) return "no free name for a file beside it";
  std::string error;
  for (size_t done = 0; done < bytes.size() && error.empty();) {
    DWORD wrote = 0;
    // Pieces of at most 1 MiB fit a DWORD whatever the total: 2.5 MiB takes three writes. `done`
    // advances by what was really written.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr)) error = ErrorText(GetLastError());
    done += wrote;
  }
  // Closed before the move, because the handle shares nothing and would block the rename.
  if (!CloseHandle(h) && error.empty()) error = ErrorText(GetLastError());
  if (error.empty() && !MoveFileExW(temp.c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING))
    error = ErrorText(GetLastError());
  if (!error.empty()) DeleteFileW(temp.c_str());
  return error;
}

}  // namespace con
