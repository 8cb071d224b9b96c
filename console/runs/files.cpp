// What kept runs share on every system: their names, the choice of a free
// one, the list of them in a folder, and the pruning of old ones.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "console/runs/files.h"

namespace con {

// Builds and reads run file names stamped with UTC time, and uses them to open, list and prune
// runs. Opening tries the plain stamp, then numbered variants, until a new file is created;
// OutcomePath later gives the name that tells how the run ended. Listing and pruning both go
// through RunNamesIn, which drops names ParseRunName cannot split. SyncThread runs a callback on
// its own thread, its two flags guarded by one mutex.
std::string RunStamp() {
  using namespace std::chrono;
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss time(now - day);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d%02u%02uT%02d%02d%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return buf;
}

std::optional<int64_t> StampMs(std::string_view s) {
  // "YYYYMMDDTHHMMSS.mmmZ": each number in its place, nothing else.
  if (s.size() < 20 || s[8] != 'T' || s[15] != '.' || s[19] != 'Z' || (s.size() > 20 && s[20] != '.'))
    return std::nullopt;
  // Takes digits only, so a sign or a blank inside a field fails the whole stamp.
  auto number = [&](size_t at, size_t n) -> std::optional<int> {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  const auto y = number(0, 4), mo = number(4, 2), d = number(6, 2), h = number(9, 2), mi = number(11, 2),
             sec = number(13, 2), ms = number(16, 3);
  if (!y || !mo || !d || !h || !mi || !sec || !ms) return std::nullopt;
  using namespace std::chrono;
  const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
  // ok() turns down days the calendar lacks, such as 20260230. A second of 60 passes and counts as
  // the start of the next minute.
  if (!date.ok() || *h > 23 || *mi > 59 || *sec > 60) return std::nullopt;
  const auto t = sys_days(date) + hours(*h) + minutes(*mi) + seconds(*sec) + milliseconds(*ms);
  return duration_cast<milliseconds>(t.time_since_epoch()).count();
}

SyncThread::SyncThread(std::function<void()> sync) : sync_(std::move(sync)), thread_([this] { Loop(); }) {}

SyncThread::~SyncThread() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void SyncThread::Request() {
  {
    std::lock_guard lock(m_);
    wanted_ = true;
  }
  cv_.notify_one();
}

void SyncThread::Loop() {
  std::unique_lock lock(m_);
  for (;;) {
    cv_.wait(lock, [this] { return wanted_ || stop_; });
    // A request still pending at stop is served first: the thread leaves only when nothing is
    // wanted.
    if (!wanted_) return;
    // Cleared before the sync, so a request that arrives during it sets the flag again and brings
    // one more round.
    wanted_ = false;
    // Unlocked while syncing, or Request would wait for the disk.
    lock.unlock();
    sync_();
    lock.lock();
  }
}

std::string OutcomePath(const std::string& unfinished_path, RunOutcome outcome) {
  // The path must end in this suffix: only its length is used to cut, the text is not compared.
  const std::string_view suffix = "-unfinished.run";
  return unfinished_path.substr(0, unfinished_path.size() - suffix.size()) + "-" +
         std::string(OutcomeName(outcome)) + ".run";
}

void RunFileSink::Open(std::string_view mode) {
  const std::string& dir = dir_;
  if (dir.empty()) {
    Fail(kNoRunsDir);
    return;
  }
  if (const auto why = MakeFolders(dir)) {
    Fail(dir + ": " + *why);
    return;
  }
  // Created here, never opened when it exists: two games starting in the
  // same millisecond get different names.
  const std::string stamp = RunStamp();
  NewFile f;
  for (int n = 0; n < 100 && f.file == kNoFile; ++n) {
    std::string base = JoinPath(dir, stamp);
    if (n) base.append(".").append(std::to_string(n));
    base.append("-").append(mode);
    path_ = base + "-unfinished.run";
    quit_path_ = OutcomePath(path_, RunOutcome::Quit);
    f = CreateNewFile(path_);
    // Only a name already taken is worth another try; for any other failure a new number would not
    // help.
    if (f.file == kNoFile && !f.exists) break;
  }
  if (f.file == kNoFile) {
    Fail(path_ + ": " + f.error);
    return;
  }
  file_ = f.file;
  Opened();
}

std::optional<RunName> ParseRunName(std::string_view name) {
  if (!name.ends_with(".run")) return std::nullopt;
  name.remove_suffix(4);
  // Splits at the first and last dash, so a mode may hold dashes itself:
  // "20261215T135000.123Z-a-b-won.run" gives mode "a-b". A single dash leaves no mode and is
  // refused.
  const size_t a = name.find('-');
  const size_t b = name.rfind('-');
  if (a == std::string_view::npos || a == b) return std::nullopt;
  RunName r{std::string(name.substr(0, a)), std::string(name.substr(a + 1, b - a - 1)),
            std::string(name.substr(b + 1))};
  if (r.stamp.size() < 8 || r.mode.empty()) return std::nullopt;
  return r;
}

namespace {
// The names sort by their stamp: oldest first.
std::vector<std::string> RunNamesIn(const std::string& dir) {
  std::vector<std::string> names = FileNamesIn(dir);
  std::erase_if(names, [](const std::string& n) { return !ParseRunName(n); });
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

std::vector<std::string> ListRuns(const std::string& dir) {
  std::vector<std::string> out;
  for (const std::string& name : RunNamesIn(dir)) out.push_back(JoinPath(dir, name));
  return out;
}

void PruneRuns(const std::string& dir, int keep) {
  std::vector<std::string> others;
  for (const std::string& name : RunNamesIn(dir))
    if (ParseRunName(name)->outcome != "won") others.push_back(name);
  // Adding keep to i, not subtracting it from the size, avoids unsigned wrap when there are fewer
  // files than keep. With 5 others and keep 3, indexes 0 and 1, the oldest, go.
  for (size_t i = 0; i + static_cast<size_t>(keep) < others.size(); ++i) RemoveFile(JoinPath(dir, others[i]));
}
}  // namespace con
