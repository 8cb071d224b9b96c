// Kept runs in a browser: the folder is "/runs" in the worker's copy of the
// browser's storage (host.js), which hands every flushed file on to that
// storage. A page closed in mid-run leaves its file "-unfinished", kept up
// to its last flush, as a game killed outright does on other systems.
#include <cstdlib>

#include "console/os/web/host.h"
#include "console/runs/files.h"

namespace con {

std::string DefaultRunsDir() { return "/runs"; }

const char* const kNoRunsDir = "the browser gives the page no storage";

std::string JoinPath(const std::string& dir, std::string_view name) { return dir + "/" + std::string(name); }

std::vector<std::string> FileNamesIn(const std::string& dir) {
  std::vector<std::string> out;
  char* list = flipside_file_list(dir.c_str());
  if (!list) return out;
  std::string_view rest(list);
  for (size_t nl; (nl = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(nl + 1))
    out.emplace_back(rest.substr(0, nl));
  std::free(list);
  return out;
}

void RemoveFile(const std::string& path) { flipside_file_remove(path.c_str()); }

// The storage keeps no times: --runs shows no time played, and a name is
// looked up in the listing.
std::optional<int64_t> LastWriteMs(const std::string&) { return std::nullopt; }

// Folders are only a part of each name.
std::optional<std::string> MakeFolders(const std::string&) { return std::nullopt; }

NewFile CreateNewFile(const std::string& path) {
  NewFile f;
  const int file = flipside_file_create(path.c_str());
  if (file >= 0) {
    f.file = file;
  } else {
    f.exists = file == -1;
    f.error = f.exists ? "exists" : "cannot be made";
  }
  return f;
}

// Nothing runs beside the game in the worker: the storage takes its copies
// between frames by itself.
struct RunFileSink::Syncer {};

namespace {
// The sink whose run the page's quit ends (one run is recorded at a time).
RunFileSink* g_open_sink = nullptr;
int File(intptr_t f) { return static_cast<int>(f); }
}  // namespace

RunFileSink::RunFileSink(const std::string& dir, std::string_view mode) : dir_(dir) { Open(mode); }

void RunFileSink::Opened() { g_open_sink = this; }

RunFileSink::~RunFileSink() {
  if (g_open_sink == this) g_open_sink = nullptr;
  if (file_ != kNoFile) flipside_file_close(File(file_));
}

void RunFileSink::Fail(const std::string& what) {
  if (error_.empty()) error_ = what;
  if (g_open_sink == this) g_open_sink = nullptr;
  if (file_ != kNoFile) {
    flipside_file_close(File(file_));
    // Not even the header went in (the storage is full): nothing to replay.
    if (written_ == 0) flipside_file_remove(path_.c_str());
  }
  file_ = kNoFile;
}

void RunFileSink::Append(std::string_view bytes) {
  if (file_ == kNoFile || bytes.empty()) return;
  // What was prepared follows the bytes before these; the recorder prepares
  // anew right after every write, before the game waits again (and the
  // page's quit is read only in a wait).
  ready_ = -1;
  if (!flipside_file_append(File(file_), bytes.data(), bytes.size())) {
    Fail(path_ + ": cannot be written");
    return;
  }
  written_ += bytes.size();
}

// The page's quit is read between frames, on the game's own thread: one
// buffer is enough, as nothing can end the run while it is filled.
void RunFileSink::Prepare(std::string_view closing) {
  if (file_ == kNoFile) return;
  ready_ = closing.size() <= kLastWordsBytes ? 0 : -1;
  if (ready_ == 0) closing_size_[0] = closing.copy(closing_[0], closing.size());
}

void RunFileSink::LastWords() {
  RunFileSink* s = g_open_sink;
  if (!s || s->file_ == kNoFile || s->ready_ < 0) return;
  const int i = s->ready_;
  if (!flipside_file_append(File(s->file_), s->closing_[i], s->closing_size_[i])) return;
  flipside_file_close(File(s->file_));
  s->file_ = kNoFile;
  g_open_sink = nullptr;
  if (flipside_file_rename(s->path_.c_str(), s->quit_path_.c_str())) s->path_ = s->quit_path_;
}

void RunFileSink::Flush() {
  if (file_ != kNoFile) flipside_file_flush(File(file_));
}

void RunFileSink::Close(RunOutcome outcome, std::string_view last) {
  Append(last);
  if (file_ == kNoFile) return;
  if (g_open_sink == this) g_open_sink = nullptr;
  flipside_file_close(File(file_));
  file_ = kNoFile;
  const std::string final_path = OutcomePath(path_, outcome);
  if (flipside_file_rename(path_.c_str(), final_path.c_str())) path_ = final_path;
}

}  // namespace con
