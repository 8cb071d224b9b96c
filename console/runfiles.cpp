// What kept runs share on every system: their names, the list of them in a
// folder, and the pruning of old ones.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "console/runfiles.h"

namespace con {

namespace fs = std::filesystem;

std::optional<RunName> ParseRunName(std::string_view name) {
  if (!name.ends_with(".run")) return std::nullopt;
  name.remove_suffix(4);
  const size_t a = name.find('-');
  const size_t b = name.rfind('-');
  // With a single dash, both searches land on the same one, so the name is refused. In
  // "20261215T135000.123Z-normal-won" they give 20 and 27; any further dashes between them stay in
  // the mode.
  if (a == std::string_view::npos || a == b) return std::nullopt;
  RunName r{std::string(name.substr(0, a)), std::string(name.substr(a + 1, b - a - 1)),
            std::string(name.substr(b + 1))};
  if (r.stamp.size() < 8 || r.mode.empty()) return std::nullopt;
  return r;
}

std::vector<std::string> ListRuns(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (ParseRunName(name) && it->is_regular_file(ec)) out.push_back(it->path().string());
  }
  // Directory order is unspecified; PruneRuns needs the oldest first, which sorting gives because
  // names begin with the stamp.
  std::sort(out.begin(), out.end());
  return out;
}

void PruneRuns(const std::string& dir, int keep) {
  std::vector<std::string> others;
  for (const std::string& p : ListRuns(dir))
    if (ParseRunName(fs::path(p).filename().string())->outcome != "won") others.push_back(p);
  std::error_code ec;
  // Adding `keep` to `i`, rather than subtracting it from the size, avoids unsigned wraparound
  // when there are fewer runs than `keep`. With 5 runs and `keep` 3, indices 0 and 1 go.
  for (size_t i = 0; i + static_cast<size_t>(keep) < others.size(); ++i) fs::remove(others[i], ec);
}
}  // namespace con
