#include "console/runs/format.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace con {

namespace {

constexpr uint8_t kBlockTag = 0x1E;
constexpr char kMagic[] = "flipside-run ";
constexpr size_t kMaxHeaderBytes = 256;
// A block holds about a second of play: a few dozen bytes.
constexpr uint64_t kMaxBlockBytes = 1 << 20;
// A whole run is some 20000 steps; this is a day of play.
constexpr uint64_t kMaxSteps = 1 << 22;
constexpr uint8_t kRunKind = 1, kEndKind = 5;

uint32_t Crc32(std::string_view bytes, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// `Out`: a std::string, or the few bytes a closing block ends with.
template <class Out>
void PutVarint(Out& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

void PutU32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k) & 0xFF);
}

// The bytes a closing adds after the steps already encoded: the sleeps kept
// back, one more sleep and the end step, at most 1 + 5 + 1 + 1 + 3 * 10 of
// them. Built on the stack: a closing is prepared at every sleep.
struct Tail {
  char b[48];
  size_t n = 0;
  void operator+=(char c) { b[n++] = c; }
  std::string_view View() const { return {b, n}; }
};

// The sleeps kept back (`count` of them with the answers `state`) as steps.
template <class Out>
void PutSleeps(Out& out, uint8_t state, uint32_t count) {
  if (count == 1) {
    out += static_cast<char>(RunStep::Sleep << 5 | state);
  } else if (count > 1) {
    out += static_cast<char>(kRunKind << 5 | state);
    PutVarint(out, count);
  }
}

template <class Out>
void PutEnd(Out& out, const RunSummary& s) {
  out += static_cast<char>(kEndKind << 5 | static_cast<uint8_t>(s.outcome));
  PutVarint(out, static_cast<uint64_t>(s.waves));
  PutVarint(out, static_cast<uint64_t>(s.frames));
  PutVarint(out, static_cast<uint64_t>(s.deaths));
}

// Reads from a byte range; every read checks the end first.
struct Cursor {
  std::string_view s;
  size_t at = 0;
  bool Varint(uint64_t& v, int max_bytes = 5) {
    v = 0;
    for (int k = 0; k < max_bytes; ++k) {
      if (at >= s.size()) return false;
      const auto b = static_cast<uint8_t>(s[at++]);
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * k);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool U32(uint32_t& v) {
    if (s.size() - at < 4) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + k])) << (8 * k);
    at += 4;
    return true;
  }
};

std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// The header line without its CRC field.
std::string HeaderBody(const RunHeader& h) {
  return std::string(kMagic) + std::to_string(h.format) + " version=" + h.version +
         " mode=" + h.mode + " seed=" + std::to_string(h.seed) +
         " glyphs=" + (h.wide ? "wide" : "narrow") + " lang=" + h.lang;
}

// A header field's value: letters, digits and a few marks only, so that a
// header line never carries a blank, a control byte or an escape.
bool PlainValue(std::string_view v) {
  if (v.empty() || v.size() > 32) return false;
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '.' || c == '-' || c == '_' || c == '+'))
      return false;
  return true;
}

template <typename T>
bool Number(std::string_view v, T& out) {
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && p == v.data() + v.size();
}

// Parses the header line (without the newline); "" or what is wrong.
std::string ParseHeader(std::string_view line, RunHeader& h, uint32_t& crc) {
  std::string_view rest = line.substr(sizeof kMagic - 1);
  const size_t crc_at = line.rfind(" crc=");
  // The format number comes first: a newer file may change everything after it.
  const size_t blank = rest.find(' ');
  if (!Number(rest.substr(0, blank), h.format) || h.format < 1) return "damaged header";
  if (h.format > kRunFormat)
    return "made by a newer Flipside (run format " + std::to_string(h.format) +
           "; this one reads format " + std::to_string(kRunFormat) + ")";
  if (crc_at == std::string_view::npos || line.size() - crc_at != 13) return "damaged header";
  uint32_t stated = 0;
  auto [p, ec] = std::from_chars(line.data() + crc_at + 5, line.data() + line.size(), stated, 16);
  if (ec != std::errc() || p != line.data() + line.size()) return "damaged header";
  crc = Crc32(line.substr(0, crc_at));
  if (crc != stated) return "damaged header (checksum)";
  std::string_view fields = line.substr(sizeof kMagic - 1, crc_at - (sizeof kMagic - 1));
  bool version = false, mode = false, seed = false, glyphs = false;
  while (!fields.empty()) {
    const size_t end = fields.find(' ');
    std::string_view f = fields.substr(0, end);
    fields = end == std::string_view::npos ? std::string_view() : fields.substr(end + 1);
    const size_t eq = f.find('=');
    if (eq == std::string_view::npos) continue;  // the format number
    std::string_view key = f.substr(0, eq), value = f.substr(eq + 1);
    if (!PlainValue(value)) return "damaged header";
    if (key == "version") {
      h.version = value;
      version = true;
    } else if (key == "mode") {
      h.mode = value;
      mode = true;
    } else if (key == "seed") {
      seed = Number(value, h.seed);
    } else if (key == "glyphs") {
      h.wide = value == "wide";
      glyphs = h.wide || value == "narrow";
    } else if (key == "lang") {
      h.lang = value;  // which languages there are is the game's business
    }  // other fields: added by a later version of this format, skipped
  }
  if (!version || !mode || !seed || !glyphs) return "damaged header";
  return "";
}

// Decodes one block's payload into `run`; "" or what is wrong.
std::string ParsePayload(std::string_view payload, RunFile& run) {
  Cursor c{payload};
  while (c.at < payload.size()) {
    if (run.ended) return "bytes after the end of the run";
    const auto b = static_cast<uint8_t>(payload[c.at++]);
    const uint8_t kind = b >> 5, state = b & 0x1F;
    uint64_t v = 0;
    switch (kind) {
      case RunStep::Sleep:
      case RunStep::WaitAny:
        run.steps.push_back({static_cast<RunStep::Kind>(kind), state, 0});
        break;
      case kRunKind:
        if (!c.Varint(v) || v < 2 || v > kMaxSteps - run.steps.size()) return "damaged step";
        run.steps.insert(run.steps.end(), v, RunStep{RunStep::Sleep, state, 0});
        break;
      case RunStep::Key:
        if (!c.Varint(v) || v > 0x110000) return "damaged step";
        run.steps.push_back({RunStep::Key, state, static_cast<uint32_t>(v)});
        break;
      case RunStep::Check: {
        uint32_t h = 0;
        if (state != 0 || !c.U32(h)) return "damaged step";
        run.steps.push_back({RunStep::Check, 0, h});
        break;
      }
      case kEndKind: {
        uint64_t w = 0, f = 0, d = 0;
        if (state < 1 || state > 2 || !c.Varint(w) || !c.Varint(f) || !c.Varint(d) || w > 8 ||
            f > INT32_MAX || d > INT32_MAX)
          return "damaged end";
        run.ended = true;
        run.summary = {static_cast<RunOutcome>(state), static_cast<int>(w), static_cast<int>(f),
                       static_cast<int>(d)};
        break;
      }
      default:
        return "damaged step";
    }
    if (run.steps.size() > kMaxSteps) return "damaged step";
  }
  return "";
}

}  // namespace

std::string_view OutcomeName(RunOutcome o) {
  switch (o) {
    case RunOutcome::Won:
      return "won";
    case RunOutcome::Quit:
      return "quit";
    case RunOutcome::Unfinished:
      break;
  }
  return "unfinished";
}

std::string HeaderLine(const RunHeader& h) {
  std::string body = HeaderBody(h);
  return body + " crc=" + Hex8(Crc32(body)) + "\n";
}

RunFile ReadRun(std::string_view bytes) {
  RunFile run;
  if (bytes.empty()) {
    run.problem = "empty file";
    return run;
  }
  const size_t nl = bytes.find('\n');
  const std::string_view magic(kMagic, sizeof kMagic - 1);
  if (!bytes.starts_with(magic)) {
    run.problem = bytes.size() < magic.size() && magic.starts_with(bytes) ? "cut short inside its header"
                                                                         : "not a Flipside run file";
    return run;
  }
  if (nl == std::string_view::npos || nl > kMaxHeaderBytes) {
    run.problem = nl == std::string_view::npos && bytes.size() <= kMaxHeaderBytes
                      ? "cut short inside its header"
                      : "damaged header";
    return run;
  }
  uint32_t crc = 0;
  run.problem = ParseHeader(bytes.substr(0, nl), run.header, crc);
  if (!run.problem.empty()) return run;
  run.readable = true;
  if (bytes.size() > kMaxRunFileBytes) {
    run.problem = "too large for a run file";
    run.readable = false;
    return run;
  }
  Cursor c{bytes, nl + 1};
  while (c.at < bytes.size()) {
    const size_t block_at = c.at;
    if (run.ended) {
      run.problem = "bytes after the end of the run at byte " + std::to_string(block_at);
      return run;
    }
    auto at = [&] { return " at byte " + std::to_string(block_at); };
    uint64_t len = 0;
    if (static_cast<uint8_t>(bytes[c.at++]) != kBlockTag) {
      run.problem = "damaged" + at();
      return run;
    }
    if (!c.Varint(len)) {
      run.problem = c.at >= bytes.size() ? "cut short" + at() : "damaged" + at();
      return run;
    }
    if (len == 0 || len > kMaxBlockBytes) {
      run.problem = "damaged" + at();
      return run;
    }
    uint32_t stated = 0;
    if (bytes.size() - c.at < len + 4) {
      run.problem = "cut short" + at();
      return run;
    }
    std::string_view payload = bytes.substr(c.at, len);
    c.at += len;
    c.U32(stated);
    crc = Crc32(payload, crc);
    if (crc != stated) {
      run.problem = "damaged" + at() + " (checksum)";
      return run;
    }
    const size_t before = run.steps.size();
    std::string bad = ParsePayload(payload, run);
    if (!bad.empty()) {
      run.steps.resize(before);
      run.ended = false;
      run.problem = bad + at();
      return run;
    }
  }
  if (!run.ended) run.problem = "ends without its end mark (cut short, or the game was killed)";
  return run;
}

uint32_t ScreenHash(const Screen& s) {
  // FNV-1a over each cell's two words, four bytes each, low byte first:
  // every byte one xor and one multiply, each waiting for the last. A zero
  // byte only multiplies, so the zero upper bytes of most words (an ASCII
  // glyph, an attribute without halves, a glyph of the first 65536) are
  // taken at once, by the prime's power: the same hash, in a quarter of
  // the multiplies for a screen that is mostly blank.
  constexpr uint32_t kPrime = 16777619u, kPrime3 = kPrime * kPrime * kPrime, kPrime4 = kPrime3 * kPrime;
  uint32_t h = 2166136261u;
  auto mix = [&h](uint32_t v) {
    if (v < 0x100) {
      h = (h ^ v) * kPrime4;
    } else if (v < 0x10000) {
      h = (h ^ (v & 0xFF)) * kPrime;
      h = (h ^ (v >> 8)) * kPrime3;
    } else {
      for (int k = 0; k < 4; ++k) {
        h ^= v >> (8 * k) & 0xFF;
        h *= kPrime;
      }
    }
  };
  for (int l = 0; l < kLines; ++l)
    for (int c = 0; c < kCols; ++c) {
      const Cell& cell = s.At(l, c);
      mix(static_cast<uint32_t>(cell.ch));
      mix(cell.attr | (cell.wide ? 0x100u : 0) | (cell.cont ? 0x200u : 0));
    }
  return h;
}

// ---- encoder ----

RunEncoder::RunEncoder(const RunHeader& h) : header_(HeaderLine(h)) {
  crc_ = Crc32(std::string_view(header_).substr(0, header_.size() - 14));
  size_ = header_.size();
}

void RunEncoder::PutRun() {
  PutSleeps(payload_, run_state_, run_count_);
  run_count_ = 0;
}

void RunEncoder::Add(RunStep step) {
  if (step.kind == RunStep::Sleep) {
    if (run_count_ > 0 && run_state_ != step.state) PutRun();
    run_state_ = step.state;
    ++run_count_;
    return;
  }
  PutRun();
  payload_ += static_cast<char>(step.kind << 5 | step.state);
  if (step.kind == RunStep::Key) PutVarint(payload_, step.value);
  if (step.kind == RunStep::Check) PutU32(payload_, step.value);
}

void RunEncoder::End(const RunSummary& s) {
  PutRun();
  PutEnd(payload_, s);
}

namespace {
// A block: its tag, its length, its steps (`steps`, then `more`) and their
// checksum, which goes on from `crc`, the checksum of all before.
void PutBlock(std::string& out, std::string_view steps, std::string_view more, uint32_t crc) {
  out += static_cast<char>(kBlockTag);
  PutVarint(out, steps.size() + more.size());
  out += steps;
  out += more;
  PutU32(out, Crc32(more, Crc32(steps, crc)));
}
}  // namespace

std::string RunEncoder::TakeBlock() {
  PutRun();
  if (payload_.empty()) return "";
  std::string block;
  PutBlock(block, payload_, {}, crc_);
  crc_ = Crc32(payload_, crc_);
  payload_.clear();
  size_ += block.size();
  return block;
}

void RunEncoder::Closing(const RunSummary& s, std::string& out, int then_sleep) const {
  // The block End and TakeBlock would make, without copying the encoder or
  // its steps: only the tail differs from what is encoded.
  Tail tail;
  if (then_sleep < 0) {
    PutSleeps(tail, run_state_, run_count_);
  } else if (run_count_ > 0 && run_state_ == then_sleep) {
    PutSleeps(tail, run_state_, run_count_ + 1);  // as Add would count it in
  } else {
    PutSleeps(tail, run_state_, run_count_);
    PutSleeps(tail, static_cast<uint8_t>(then_sleep), 1);
  }
  PutEnd(tail, s);
  out.clear();
  PutBlock(out, payload_, tail.View(), crc_);
}

}  // namespace con
