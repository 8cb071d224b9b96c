// The Windows side of files and settings: the codes file's and the kept
// runs' default places, and small files read through the wide-character API.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "console/os/platform.h"
#include "console/runs/files.h"
#include "game/codes.h"
#include "game/settings.h"

namespace {

// Sets or unsets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const wchar_t* name, std::optional<std::wstring> value) : name_(name) {
    wchar_t old[1024];
    DWORD n = GetEnvironmentVariableW(name, old, 1024);
    if (n > 0 && n < 1024) old_ = std::wstring(old, n);
    SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
  }
  ~EnvVar() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

// The codes and settings files in %APPDATA%, the kept runs in %LOCALAPPDATA%: each unless
// its XDG variable holds an absolute path.
TEST(WindowsSettings, TheCodesAndTheRunsLiveInAppData) {
  struct Place {
    const wchar_t *xdg_var, *windows_var;
    std::string (*path)();
    std::string tail;
  } places[] = {
      {L"XDG_CONFIG_HOME", L"APPDATA", [] { return game::DefaultCodesPath(); }, "\\flipside\\codes"},
      {L"XDG_CONFIG_HOME", L"APPDATA", [] { return game::DefaultSettingsPath(); }, "\\flipside\\settings"},
      {L"XDG_STATE_HOME", L"LOCALAPPDATA", [] { return con::DefaultRunsDir(); }, "\\flipside\\runs"},
  };
  struct Case {
    std::optional<std::wstring> xdg, windows;
    std::string want;  // without the tail; empty: no place
  } cases[] = {
      {std::nullopt, L"C:\\Users\\Zo\u00eb\\AppData", "C:\\Users\\Zo\xc3\xab\\AppData"},
      {L"", L"C:\\A", "C:\\A"},
      {L"D:\\cfg", L"C:\\A", "D:\\cfg"},  // the XDG variable still wins
      {std::nullopt, std::nullopt, ""},
      // A relative value counts as unset, a Unix one too (wine passes those on).
      {L"cfg", L"C:\\A", "C:\\A"},
      {L"/home/zoe/.config", L"C:\\A", "C:\\A"},
      {L"\\\\srv\\cfg", L"x", "\\\\srv\\cfg"},
      {L"D:", L"x", ""},
  };
  for (const Place& p : places)
    for (const Case& c : cases) {
      EnvVar xdg(p.xdg_var, c.xdg);
      EnvVar windows(p.windows_var, c.windows);
      EXPECT_EQ(p.path(), c.want.empty() ? "" : c.want + p.tail) << p.tail << " from " << c.want;
    }
}

// A folder with letters outside ASCII in its name, as under a user profile
// named so: written with the wide API, read back by name in UTF-8.
struct WideFolder : ::testing::Test {
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    wdir = std::wstring(tmp) + L"flipside_\u6d4b\u8bd5_\u00e9";
    CreateDirectoryW(wdir.c_str(), nullptr);
    char utf8[4 * MAX_PATH];
    WideCharToMultiByte(CP_UTF8, 0, wdir.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
    dir = utf8;
  }
  void TearDown() override {
    DeleteFileW((wdir + L"\\codes").c_str());
    RemoveDirectoryW(wdir.c_str());
  }
  void Write(const std::string& text) {
    HANDLE h = CreateFileW((wdir + L"\\codes").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD w = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &w, nullptr);
    CloseHandle(h);
  }
  std::wstring wdir;
  std::string dir;
};

TEST_F(WideFolder, ACodesFileUnderANonAsciiName) {
  Write("normal = \"hold on\"\n");
  game::Codes codes = game::LoadCodes(dir + "\\codes", true);
  EXPECT_EQ(codes.Match("hold on"), game::Mode::Normal);
  EXPECT_EQ(codes.Match("Pelican mist"), game::Mode::None);
}

// The same limits and messages as on Linux: only a regular file of at most
// 64 KiB is read.
TEST_F(WideFolder, OnlySmallRegularFiles) {
  const std::string file = dir + "\\codes";
  std::string padding(game::kMaxCodesFileBytes - 11, '#');
  struct Case {
    std::string path;
    std::string text;  // written to `file` first when not empty
    std::string what;  // empty: loads
  } cases[] = {
      {dir, "", ": is a directory, not a file"},
      {dir + "\\missing", "", ": no such file"},
      {file, padding + "\nnormal=\"a\"", ""},
      {file, padding + "\nnormal=\"ab\"", ": is larger than 64 KiB"},
  };
  for (const Case& c : cases) {
    if (!c.text.empty()) Write(c.text);
    try {
      game::Codes codes = game::LoadCodes(c.path, true);
      EXPECT_EQ(c.what, "") << c.path;
      EXPECT_EQ(codes.Match("a"), game::Mode::Normal);
    } catch (const game::CodesError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + c.what);
    }
  }
  // Missing and not asked for by name: the built-in codes.
  EXPECT_EQ(game::LoadCodes(dir + "\\missing", false).Match("Pelican mist"), game::Mode::Normal);
}

}  // namespace
