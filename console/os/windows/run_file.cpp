// Kept runs on Windows: their folder and the file a run is written to as it
// goes, with the last words the console control handler leaves in it. Every
// path goes through the wide-character API, so any user name works.
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "console/os/windows/utf16.h"
#include "console/runs/files.h"

namespace con {

namespace {

HANDLE Handle(intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// Every handle lets others read, write and rename the file: a run is kept
// apart by its name being new (CREATE_NEW), and --runs may read it while it
// is written.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD w = 0;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &w, nullptr) || w == 0) return false;
    bytes.remove_prefix(w);
  }
  return true;
}

// Never replaces a file that has the new name.
bool Rename(const std::string& from, const std::string& to) {
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

std::string DefaultRunsDir() {
  const std::string base = BaseFolder(L"XDG_STATE_HOME", L"LOCALAPPDATA");
  return base.empty() ? base : base + "\\flipside\\runs";
}

const char* const kNoRunsDir =
    "no place for them (neither XDG_STATE_HOME nor LOCALAPPDATA is an absolute path)";

std::string JoinPath(const std::string& dir, std::string_view name) {
  std::string p = dir;
  if (!p.empty() && p.back() != '\\' && p.back() != '/') p += '\\';
  return p.append(name);
}

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> out;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(Wide(JoinPath(dir, "*")).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      out.push_back(Utf8(found.cFileName));
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return out;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

std::optional<int64_t> LastWriteMs(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA attrs{};
  if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &attrs)) return std::nullopt;
  // 100 ns ticks since 1601.
  const uint64_t ticks = static_cast<uint64_t>(attrs.ftLastWriteTime.dwHighDateTime) << 32 |
                         attrs.ftLastWriteTime.dwLowDateTime;
  constexpr int64_t k1601To1970Ms = 11644473600000;
  return static_cast<int64_t>(ticks / 10000) - k1601To1970Ms;
}

std::optional<std::string> MakeFolders(const std::string& dir) {
  const std::wstring w = Wide(dir);
  // Each folder on the way in turn, from the first after the drive or share;
  // those that exist fail harmlessly.
  for (size_t i = 3; i < w.size(); ++i)
    if (w[i] == L'\\' || w[i] == L'/') CreateDirectoryW(w.substr(0, i).c_str(), nullptr);
  if (CreateDirectoryW(w.c_str(), nullptr)) return std::nullopt;
  const DWORD error = GetLastError();
  const DWORD attrs = GetFileAttributesW(w.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  return ErrorText(error);
}

NewFile CreateNewFile(const std::string& path) {
  NewFile f;
  HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    f.exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    f.error = ErrorText(error);
  } else {
    f.file = reinterpret_cast<intptr_t>(h);
  }
  return f;
}

// Asks for the file's data to reach the disk, off the game's thread. Through
// a handle of its own: the I/O on one handle opened for plain (synchronous)
// I/O goes one call at a time, so a flush on the game's handle would hold its
// next write up. Flushing any handle of a file writes all of the file's data.
struct RunFileSink::Syncer {
  explicit Syncer(const std::string& path)
      : file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  struct Owned {
    HANDLE h;
    ~Owned() {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  } file;
  // Ended (its flush waited for) before the handle is closed.
  SyncThread thread{[h = file.h] {
    if (h != INVALID_HANDLE_VALUE) FlushFileBuffers(h);
  }};
};

namespace {
// The control handler runs on a thread of its own, beside the game's: this
// lock keeps its last words from landing in the middle of the game's write,
// and the sink from going away under it.
std::mutex g_lock;
// Told when closing bytes are ready again after a write.
std::condition_variable g_prepared;
// The sink whose run the control handler would end (one run is recorded at a time).
RunFileSink* g_open_sink = nullptr;
}  // namespace

RunFileSink::RunFileSink(const std::string& dir, std::string_view mode) : dir_(dir) { Open(mode); }

void RunFileSink::Opened() {
  syncer_ = std::make_unique<Syncer>(path_);
  std::lock_guard lock(g_lock);
  g_open_sink = this;
}

RunFileSink::~RunFileSink() { Fail(""); }

// Also what the destructor does, with nothing to say.
void RunFileSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  intptr_t file;
  {
    std::lock_guard lock(g_lock);
    if (g_open_sink == this) g_open_sink = nullptr;
    file = file_;
    file_ = kNoFile;
  }
  g_prepared.notify_all();  // no last words to wait for
  syncer_.reset();
  if (file != kNoFile) {
    CloseHandle(Handle(file));
    // Not even the header went in (a full disk): nothing to replay.
    if (written_ == 0) DeleteFileW(Wide(path_).c_str());
  }
}

void RunFileSink::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  DWORD error = ERROR_SUCCESS;
  {
    std::lock_guard lock(g_lock);
    if (file_ == kNoFile) return;  // never opened, or ended by the control handler
    // What was prepared follows the bytes before these: not valid once they are written.
    ready_ = -1;
    if (WriteAll(Handle(file_), bytes))
      written_ += bytes.size();
    else
      error = GetLastError();
  }
  if (error != ERROR_SUCCESS) Fail(path_ + ": " + ErrorText(error));
}

void RunFileSink::Prepare(std::string_view closing) {
  std::lock_guard lock(g_lock);
  if (file_ == kNoFile) return;
  if (closing.size() > kLastWordsBytes) {
    ready_ = -1;
    return;
  }
  const int next = ready_ == 0 ? 1 : 0;
  std::memcpy(closing_[next], closing.data(), closing.size());
  closing_size_[next] = closing.size();
  ready_ = next;
  g_prepared.notify_all();
}

void RunFileSink::LastWords() {
  std::unique_lock lock(g_lock);
  // Between a write and the closing bytes that follow it, the game's thread
  // is a few microseconds from preparing them: they are waited for.
  g_prepared.wait_for(lock, std::chrono::seconds(1),
                      [] { return !g_open_sink || g_open_sink->file_ == kNoFile || g_open_sink->ready_ >= 0; });
  RunFileSink* s = g_open_sink;
  if (!s || s->file_ == kNoFile || s->ready_ < 0) return;
  const HANDLE h = Handle(s->file_);
  // The game's thread writes nothing more to it: the process is ending.
  s->file_ = kNoFile;
  g_open_sink = nullptr;
  const bool ok = WriteAll(h, std::string_view(s->closing_[s->ready_], s->closing_size_[s->ready_]));
  FlushFileBuffers(h);
  CloseHandle(h);
  if (ok) Rename(s->path_, s->quit_path_);
}

void RunFileSink::Flush() {
  std::lock_guard lock(g_lock);
  if (file_ != kNoFile) syncer_->thread.Request();
}

void RunFileSink::Close(RunOutcome outcome, std::string_view last) {
  DWORD err = ERROR_SUCCESS;
  {
    // Held to the end: the control handler's last words, which the process
    // ends after, wait until the file has its end and its name, and then
    // find no run to end.
    std::lock_guard lock(g_lock);
    if (file_ == kNoFile) return;
    if (g_open_sink == this) g_open_sink = nullptr;
    const HANDLE h = Handle(file_);
    if (!last.empty() && !WriteAll(h, last)) err = GetLastError();
    file_ = kNoFile;
    syncer_.reset();
    // Only a failure of the disk itself matters; some file systems cannot flush at all.
    if (err == ERROR_SUCCESS && !FlushFileBuffers(h)) {
      const DWORD flush = GetLastError();
      if (flush == ERROR_DISK_FULL || flush == ERROR_HANDLE_DISK_FULL || flush == ERROR_WRITE_FAULT ||
          flush == ERROR_IO_DEVICE || flush == ERROR_CRC)
        err = flush;
    }
    CloseHandle(h);
    if (err == ERROR_SUCCESS) {
      const std::string final_path = OutcomePath(path_, outcome);
      if (Rename(path_, final_path)) path_ = final_path;
    }
  }
  g_prepared.notify_all();  // last words waiting meanwhile: no run to end
  if (err != ERROR_SUCCESS) Fail(path_ + ": " + ErrorText(err));
}

}  // namespace con
