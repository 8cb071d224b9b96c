// The run file's reader fed with arbitrary bytes. Besides finding crashes and
// hangs it checks its promises: a problem is one printable line, a file
// without a problem has its end mark, and what it read is written back to
// a file that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/runs/format.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const con::RunFile run = con::ReadRun(bytes);
  for (char c : run.problem) Check(c >= 32 && c < 127);
  Check(!run.problem.empty() || (run.readable && run.ended));
  if (!run.readable) Check(run.steps.empty());
  // Whatever was read is written back the same way.
  if (run.readable) {
    con::RunEncoder enc(run.header);
    for (const con::RunStep& s : run.steps) enc.Add(s);
    if (run.ended) enc.End(run.summary);
    const std::string again = enc.Header() + enc.TakeBlock();
    const con::RunFile back = con::ReadRun(again);
    Check(back.steps.size() == run.steps.size());
    Check(back.ended == run.ended);
    Check(back.header.seed == run.header.seed && back.header.mode == run.header.mode);
  }
  return 0;
}
