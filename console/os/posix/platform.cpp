// The operating-system side of the program on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "console/os/platform.h"
#include "console/os/read_at_most.h"
#include "console/os/posix/terminal.h"

namespace con {

// Answers the platform calls with POSIX ones: the play backend, the terminal check, the arguments,
// the settings path and whole-file reads and writes. Reading and writing report failure in their
// return values, as text made from errno at the point of failure. Reading checks a file by name
// and again by descriptor. Writing fills a temporary file first and touches the real name only in
// its last step.
std::unique_ptr<PlayBackend> OpenPlayBackend(const TerminalOptions& options) {
  return std::make_unique<TerminalBackend>(options);
}

bool StdioIsConsole() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

const char* NotAConsoleMessage() { return "standard input and output must be a terminal"; }

// The bytes of argv are copied as they come, with no conversion or check that they are UTF-8.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// With XDG_CONFIG_HOME=conf and HOME=/home/u, the relative value is passed over and the result is
// /home/u/.config/app/name. Nothing is created or looked up here.
std::string SettingsPath(const std::string& app, const std::string& name) {
  auto absolute = [](const char* v) { return v != nullptr && v[0] == '/'; };
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (absolute(xdg)) return std::string(xdg) + "/" + app + "/" + name;
  const char* home = std::getenv("HOME");
  if (absolute(home)) return std::string(home) + "/.config/" + app + "/" + name;
  return {};
}

namespace {

std::string KindOf(mode_t m) {
  if (S_ISDIR(m)) return "is a directory, not a file";
  if (S_ISFIFO(m)) return "is a pipe (FIFO), not a regular file";
  if (S_ISCHR(m) || S_ISBLK(m)) return "is a device, not a regular file";
  if (S_ISSOCK(m)) return "is a socket, not a regular file";
  return "is not a regular file";
}

std::string CannotRead(int error) { return std::string("cannot be read (") + std::strerror(error) + ")"; }

}  // namespace

SmallFile ReadSmallFile(const std::string& path, size_t max_bytes) {
  SmallFile f;
  auto refuse = SmallFile::Refuse;
  const std::string too_large = SmallFile::TooLarge(max_bytes);

  // Looked at before it is opened: opening a FIFO or a device can block or act.
  struct stat st {};
  // stat follows links, so a link to a regular file passes, and one whose target is gone counts as
  // Missing.
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      f.status = SmallFile::Status::Missing;
      return f;
    }
    if (errno == ENOTDIR) return {SmallFile::Status::NoPlace, {}, CannotRead(errno)};
    return refuse(CannotRead(errno));
  }
  if (!S_ISREG(st.st_mode)) return refuse(KindOf(st.st_mode));
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return refuse(too_large);

  // O_NONBLOCK: should the name now lead to a FIFO, opening it cannot wait.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(CannotRead(errno));
  std::string error;
  // The name may have come to mean another file since stat, so type and size are taken again from
  // the descriptor that is read.
  if (fstat(fd, &st) != 0) {
    error = CannotRead(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = KindOf(st.st_mode);
  } else {
    const bool read_all = ReadAtMost(f.text, static_cast<uint64_t>(st.st_size), max_bytes,
                                     [fd](char* to, size_t n) -> long long {
                                       for (;;) {
                                         const ssize_t r = read(fd, to, n);
                                         // A read cut short by a signal is repeated; other
                                         // failures go back as -1 with errno set for the message
                                         // below.
                                         if (r >= 0 || errno != EINTR) return r;
                                       }
                                     });
    if (!read_all)
      error = CannotRead(errno);
    else if (f.text.size() > max_bytes)
      error = too_large;
  }
  close(fd);
  if (!error.empty()) return refuse(error);
  return f;
}

std::string ExecutablePath() {
  char buf[4096];
  // readlink adds no terminating zero and cuts a long path silently, so a full buffer is treated
  // as a failure.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  // A new name of this process's own, created exclusively: nothing planted
  // under it beforehand (a link, say) is written through.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    // Only a taken name moves on to the next number, as from x.part-42-0 to x.part-42-1; another
    // error would recur, so it ends the search.
    if (fd < 0 && errno != EEXIST) return std::strerror(errno);
  }
  if (fd < 0) return "no free name for a file beside it";
  std::string error;
  // A write may take only part: with 10 bytes and 6 taken, the next pass offers the last 4. Empty
  // input skips the loop and yields an empty file.
  for (size_t done = 0; done < bytes.size() && error.empty();) {
    const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) error = std::strerror(errno);
    else done += static_cast<size_t>(w);
  }
  // Some file systems report a failed write only at close, so its result is checked before the
  // rename.
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && rename(temp.c_str(), path.c_str()) != 0) error = std::strerror(errno);
  if (!error.empty()) unlink(temp.c_str());
  return error;
}

}  // namespace con
