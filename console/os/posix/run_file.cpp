// Kept runs on a POSIX system: their folder and the file a run is written
// to as it goes, with the last words a signal leaves in it.
#include "console/runs/files.h"

#include "console/os/posix/modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace con {

namespace fs = std::filesystem;

namespace {

// An absolute path from the environment, or empty.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

int Fd(intptr_t file) { return static_cast<int>(file); }

}  // namespace

std::string DefaultRunsDir() {
  std::string xdg = AbsoluteEnv("XDG_STATE_HOME");
  if (!xdg.empty()) return xdg + "/flipside/runs";
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home + "/.local/state/flipside/runs";
  return "";
}

const char* const kNoRunsDir = "no place for them (neither XDG_STATE_HOME nor HOME is an absolute path)";

std::string JoinPath(const std::string& dir, std::string_view name) {
  return dir + "/" + std::string(name);
}

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
  return out;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::optional<int64_t> LastWriteMs(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

std::optional<std::string> MakeFolders(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

NewFile CreateNewFile(const std::string& path) {
  NewFile f;
  f.file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (f.file < 0) {
    f.file = kNoFile;
    f.exists = errno == EEXIST;
    f.error = std::strerror(errno);
  }
  return f;
}

// Asks for the file's data to reach the disk, off the game's thread.
struct RunFileSink::Syncer {
  explicit Syncer(int fd) {
    // Every signal stays with the game's thread, whose handlers expect it.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread.emplace([fd] { fdatasync(fd); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  std::optional<SyncThread> thread;
};

namespace {
// The sink whose run a signal would end (one run is recorded at a time).
RunFileSink* volatile g_open_sink = nullptr;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t w = write(fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(w));
  }
  return true;
}

// A new name, then the old one removed: a name that exists is never
// replaced. Async-signal-safe.
bool Rename(const char* from, const char* to) { return link(from, to) == 0 && unlink(from) == 0; }
}  // namespace

RunFileSink::RunFileSink(const std::string& dir, std::string_view mode) : dir_(dir) { Open(mode); }

void RunFileSink::Opened() {
  syncer_ = std::make_unique<Syncer>(Fd(file_));
  g_open_sink = this;
}

RunFileSink::~RunFileSink() {
  if (g_open_sink == this) g_open_sink = nullptr;
  syncer_.reset();
  if (file_ != kNoFile) close(Fd(file_));
}

void RunFileSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  if (g_open_sink == this) g_open_sink = nullptr;
  syncer_.reset();
  if (file_ != kNoFile) {
    close(Fd(file_));
    // Not even the header went in (a full disk): nothing to replay.
    if (written_ == 0) unlink(path_.c_str());
  }
  file_ = kNoFile;
}

void RunFileSink::Append(std::string_view bytes) {
  if (file_ == kNoFile || bytes.empty()) return;
  // What was prepared stays valid: it is written where the file ended then,
  // over these bytes whole or in part.
  if (!WriteAll(Fd(file_), bytes)) {
    Fail(path_ + ": " + std::strerror(errno));
    return;
  }
  written_ += bytes.size();
}

void RunFileSink::Prepare(std::string_view closing) {
  if (file_ == kNoFile) return;
  const int next = ready_ == 0 ? 1 : 0;
  if (closing.size() > kLastWordsBytes) {
    ready_ = -1;
    return;
  }
  std::memcpy(closing_[next], closing.data(), closing.size());
  closing_size_[next] = closing.size();
  closing_at_[next] = written_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ready_ = next;
}

// Async-signal-safe (lseek, write, ftruncate, fdatasync, link, unlink), and
// never cut by a signal that ends the game: those are blocked in the
// handlers and during Close.
void RunFileSink::LastWords() {
  RunFileSink* s = g_open_sink;
  if (!s || s->file_ == kNoFile) return;
  g_open_sink = nullptr;  // once: a fault inside cannot come back here
  const int i = s->ready_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (i < 0) return;
  const int fd = Fd(s->file_);
  const auto at = static_cast<off_t>(s->closing_at_[i]);
  if (lseek(fd, at, SEEK_SET) != at) return;
  if (!WriteAll(fd, std::string_view(s->closing_[i], s->closing_size_[i]))) return;
  // A write the signal cut may have left bytes beyond the end.
  if (ftruncate(fd, at + static_cast<off_t>(s->closing_size_[i])) != 0) return;
  fdatasync(fd);
  Rename(s->path_.c_str(), s->quit_path_.c_str());
}

void RunFileSink::Flush() {
  if (file_ != kNoFile) syncer_->thread->Request();
}

void RunFileSink::Close(RunOutcome outcome, std::string_view last) {
  if (file_ == kNoFile) return;
  // A signal that ends the game waits until the file has its end and its
  // name: the hang-up that follows the end of input of a closed terminal
  // would otherwise find the run half closed (its end written but the file
  // still unfinished, or under both names between link and unlink). After
  // the close it finds no run to end.
  sigset_t held = posix::HandledSignals(), before;
  pthread_sigmask(SIG_BLOCK, &held, &before);
  Append(last);
  if (file_ != kNoFile) {
    if (g_open_sink == this) g_open_sink = nullptr;
    syncer_.reset();
    // Only a failure of the disk itself matters; some file systems cannot sync at all.
    const bool ok = fdatasync(Fd(file_)) == 0 || (errno != EIO && errno != ENOSPC);
    const int err = errno;
    close(Fd(file_));
    file_ = kNoFile;
    if (!ok) {
      Fail(path_ + ": " + std::strerror(err));
    } else {
      const std::string final_path = OutcomePath(path_, outcome);
      if (Rename(path_.c_str(), final_path.c_str())) path_ = final_path;
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace con
