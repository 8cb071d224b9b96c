// Kept runs on a POSIX system: their folder and the file a run is written
// to as it goes, with the last words a signal leaves in it.
#include "console/runfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace con {

namespace fs = std::filesystem;

namespace {

// An absolute path from the environment, or empty.
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

std::string Stamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace

std::string DefaultRunsDir() {
  std::string xdg = AbsoluteEnv("XDG_STATE_HOME");
  if (!xdg.empty()) return xdg + "/flipside/runs";
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home + "/.local/state/flipside/runs";
  return "";
}


// Asks for the file's data to reach the disk, off the game's thread.
struct RunFileSink::Syncer {
  explicit Syncer(int fd) : fd(fd) {
    // Every signal stays with the game's thread, whose handlers expect it.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread = std::thread([this] { Loop(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~Syncer() {
    {
      std::lock_guard lock(m);
      stop = true;
    }
    cv.notify_one();
    thread.join();
  }
  void Request() {
    {
      std::lock_guard lock(m);
      wanted = true;
    }
    cv.notify_one();
  }
  void Loop() {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [this] { return wanted || stop; });
      if (!wanted) return;
      wanted = false;
      lock.unlock();
      fdatasync(fd);
      lock.lock();
    }
  }
  int fd;
  std::mutex m;
  std::condition_variable cv;
  bool wanted = false, stop = false;
  std::thread thread;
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

RunFileSink::RunFileSink(const std::string& dir, std::string_view mode) : dir_(dir) {
  if (dir.empty()) {
    Fail("no place for them (neither XDG_STATE_HOME nor HOME is an absolute path)");
    return;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    Fail(dir + ": " + ec.message());
    return;
  }
  // O_EXCL: created here, never opened when it exists; two games starting in
  // the same millisecond get different names.
  const std::string stamp = Stamp();
  for (int n = 0; n < 100 && fd_ < 0; ++n) {
    std::string base = dir;
    base.append("/").append(stamp);
    if (n) base.append(".").append(std::to_string(n));
    base.append("-").append(mode);
    path_ = base + "-unfinished.run";
    quit_path_ = base + "-" + std::string(OutcomeName(RunOutcome::Quit)) + ".run";
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    Fail(path_ + ": " + std::strerror(errno));
    return;
  }
  syncer_ = std::make_unique<Syncer>(fd_);
  g_open_sink = this;
}

RunFileSink::~RunFileSink() {
  if (g_open_sink == this) g_open_sink = nullptr;
  syncer_.reset();
  if (fd_ >= 0) close(fd_);
}

void RunFileSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  if (g_open_sink == this) g_open_sink = nullptr;
  syncer_.reset();
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void RunFileSink::Append(std::string_view bytes) {
  if (fd_ < 0 || bytes.empty()) return;
  // What was prepared follows the bytes before these: not valid once they are written.
  ready_ = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!WriteAll(fd_, bytes)) Fail(path_ + ": " + std::strerror(errno));
}

void RunFileSink::Prepare(std::string_view closing) {
  if (fd_ < 0) return;
  const int next = ready_ == 0 ? 1 : 0;
  if (closing.size() > kLastWordsBytes) {
    ready_ = -1;
    return;
  }
  std::memcpy(closing_[next], closing.data(), closing.size());
  closing_size_[next] = closing.size();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  ready_ = next;
}

void RunFileSink::LastWords() {
  RunFileSink* s = g_open_sink;
  if (!s || s->fd_ < 0) return;
  const int i = s->ready_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (i < 0) return;
  if (!WriteAll(s->fd_, std::string_view(s->closing_[i], s->closing_size_[i]))) return;
  fdatasync(s->fd_);
  Rename(s->path_.c_str(), s->quit_path_.c_str());
}

void RunFileSink::Flush() {
  if (fd_ >= 0) syncer_->Request();
}

void RunFileSink::Close(RunOutcome outcome) {
  if (fd_ < 0) return;
  if (g_open_sink == this) g_open_sink = nullptr;
  syncer_.reset();
  // Only a failure of the disk itself matters; some file systems cannot sync at all.
  const bool ok = fdatasync(fd_) == 0 || (errno != EIO && errno != ENOSPC);
  const int err = errno;
  close(fd_);
  fd_ = -1;
  if (!ok) {
    Fail(path_ + ": " + std::strerror(err));
    return;
  }
  const std::string suffix = "-unfinished.run";
  const std::string final_path =
      path_.substr(0, path_.size() - suffix.size()) + "-" + std::string(OutcomeName(outcome)) + ".run";
  if (Rename(path_.c_str(), final_path.c_str())) path_ = final_path;
}

bool RunsKeptHere() { return true; }

}  // namespace con
