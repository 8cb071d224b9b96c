// The key parser fed with arbitrary bytes in arbitrary pieces at arbitrary
// moments, as a terminal (or line noise) may deliver them. Each piece is
//   [length 0-63 | expire flag] [milliseconds since the last piece] [bytes]
// and the flag asks for the expiry of a cut-off sequence after the piece.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/keyparser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  con::KeyParser parser;
  std::vector<con::KeyEvent> events;
  int64_t now = 1'000'000;
  size_t i = 0;
  while (i + 2 <= size) {
    const size_t length = data[i] & 63;
    const bool expire = (data[i] & 64) != 0;
    now += data[i + 1];
    i += 2;
    const size_t n = std::min(length, size - i);
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now, events);
    i += n;
    if (expire) parser.Expire(now, events);
    for (const con::KeyEvent& e : events) {
      // Every event belongs to the moment of the piece that completed it.
      if (e.time_ms != now) std::abort();
    }
    events.clear();
  }
  // Long silence ends whatever is still pending.
  for (int k = 0; k < 64 && parser.Pending(); ++k) {
    now += 1000;
    parser.Expire(now, events);
  }
  return 0;
}
