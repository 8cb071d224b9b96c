// The system side of the program in a browser: the page is the console, and
// files (kept runs, the codes file) are entries of the browser's storage,
// named by paths below "/runs" and "/settings" that exist only there.
#include <string>

#include "console/os/web/host.h"
#include "console/os/web/web_backend.h"
#include "console/os/platform.h"

namespace con {

std::unique_ptr<PlayBackend> OpenPlayBackend(const TerminalOptions& options) {
  return std::make_unique<WebBackend>(options);
}

bool StdioIsConsole() { return true; }

const char* NotAConsoleMessage() { return "the page has no terminal"; }

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The page keeps one codes file, loaded by the player.
std::string SettingsPath(const std::string& app, const std::string& name) {
  return "/settings/" + app + "/" + name;
}

SmallFile ReadSmallFile(const std::string& path, size_t max_bytes) {
  SmallFile f;
  const int size = flipside_file_size(path.c_str());
  if (size < 0) {
    f.status = SmallFile::Status::Missing;
    return f;
  }
  if (static_cast<size_t>(size) > max_bytes) return SmallFile::Refuse(SmallFile::TooLarge(max_bytes));
  f.text.resize(static_cast<size_t>(size));
  f.text.resize(static_cast<size_t>(flipside_file_read(path.c_str(), f.text.data(), f.text.size())));
  return f;
}

// The page writes no files but the storage's own (a cast is the terminal
// builds' command), and the program has no file of its own to be found by.
std::string WriteWholeFile(const std::string&, std::string_view) { return "a page writes no files"; }
std::string ExecutablePath() { return {}; }

}  // namespace con
