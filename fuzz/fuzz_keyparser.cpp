// The key parser fed with arbitrary bytes in arbitrary pieces at arbitrary
// moments, as a terminal (or line noise) may deliver them. Each piece is
//   [length 0-63 | expire flag] [milliseconds since the last piece] [bytes]
// and the flag asks for the expiry of a cut-off sequence after the piece.
// Where no expiry was asked for, the same bytes in one read must give the
// same keys: a split never changes what a sequence means.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/term/keyparser.h"

namespace {

bool SameKeys(const std::vector<con::KeyEvent>& a, const std::vector<con::KeyEvent>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.type == y.type && x.key == y.key && x.code == y.code && x.row == y.row && x.col == y.col;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  con::KeyParser parser;
  std::vector<con::KeyEvent> events, all_events;
  std::string all;
  bool expired = false;
  int64_t now = 1'000'000;
  size_t i = 0;
  while (i + 2 <= size) {
    const size_t length = data[i] & 63;
    const bool expire = (data[i] & 64) != 0;
    now += data[i + 1];
    i += 2;
    const size_t n = std::min(length, size - i);
    const std::string_view piece(reinterpret_cast<const char*>(data + i), n);
    parser.Feed(piece, now, events);
    all.append(piece);
    i += n;
    if (expire) {
      parser.Expire(now, events);
      expired = true;
    }
    for (const con::KeyEvent& e : events) {
      // Every event belongs to the moment of the piece that completed it.
      if (e.time_ms != now) std::abort();
    }
    all_events.insert(all_events.end(), events.begin(), events.end());
    events.clear();
  }
  if (parser.PendingBytes() > 64) std::abort();
  if (!expired) {
    con::KeyParser whole;
    std::vector<con::KeyEvent> at_once;
    whole.Feed(all, now, at_once);
    if (!SameKeys(all_events, at_once) || whole.PendingBytes() != parser.PendingBytes()) std::abort();
  }
  // Long silence ends whatever is still pending.
  for (int k = 0; k < 64 && parser.Pending(); ++k) {
    now += 1000;
    parser.Expire(now, events);
  }
  return 0;
}
