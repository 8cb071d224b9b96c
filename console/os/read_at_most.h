// What every system's ReadSmallFile shares: the read loop over a file whose
// size was looked at first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace con {

// Reads into `text` through `read(to, n)` (the bytes read, 0 at the end,
// below 0 on an error) until the end or `max_bytes` + 1 bytes, which tells a
// file that is too large. The buffer is sized for the `expected` bytes the
// file held when it was looked at, and grows only for a file that has grown
// since: a small file costs its own size, not the limit. False on a read
// error.
template <typename ReadFn>
bool ReadAtMost(std::string& text, uint64_t expected, size_t max_bytes, ReadFn read) {
  text.resize(static_cast<size_t>(std::min<uint64_t>(expected, max_bytes)) + 1);
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == text.size()) {
      if (got > max_bytes) break;
      text.resize(std::min(got * 2, max_bytes + 1));
    }
    const long long r = read(text.data() + got, text.size() - got);
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    got += static_cast<size_t>(r);
  }
  text.resize(got);
  return ok;
}

}  // namespace con
