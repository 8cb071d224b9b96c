#include "console/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
// FLIPSIDE_NO_SIMD builds the plain loops that other processors get (the
// clang test pass does, so that both are tested).
#if defined(__SSE2__) && !defined(FLIPSIDE_NO_SIMD)
#define FLIPSIDE_SSE2 1
#include <emmintrin.h>
// Processors with AVX2 (most x86-64 ones since 2013) take four cells a step
// instead of two; the others keep the SSE2 loops. Chosen once, at start.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define FLIPSIDE_AVX2 1
#include <immintrin.h>
#endif
#endif

#include "console/term_width.h"
#include "console/numbers.h"

namespace con {

namespace {

// Console colour numbers have blue in bit 0 and red in bit 2; ANSI the reverse.
int AnsiColour(int nibble) { return (nibble & 0b1010) | (nibble & 1) << 2 | (nibble & 4) >> 2; }

int FgCode(int nibble) { return (nibble & 8 ? 90 : 30) + (AnsiColour(nibble) & 7); }
int BgCode(int nibble) { return (nibble & 8 ? 100 : 40) + (AnsiColour(nibble) & 7); }

int Digits(int v) { return v >= 100 ? 3 : v >= 10 ? 2 : 1; }

// A cell that no screen cell equals: marks a terminal cell as unknown.
constexpr Cell kUnknown{0, 0, false, false};

// A cell as one word: compares in one instruction (Cell has no padding).
uint64_t Bits(const Cell& c) { return BitCast<uint64_t>(c); }

bool Blank(const Cell& c) { return c.ch == U' ' && !c.wide && !c.cont; }

// The same tests on a cell's word.
constexpr uint64_t kAttrBits = BitCast<uint64_t>(Cell{0, 0xFF, false, false});
constexpr uint64_t kBgBits = BitCast<uint64_t>(Cell{0, 0xF0, false, false});
constexpr uint64_t kFgBits = BitCast<uint64_t>(Cell{0, 0x0F, false, false});
constexpr uint64_t kWideBit = BitCast<uint64_t>(Cell{0, 0, true, false});
constexpr uint64_t kBlankBits = BitCast<uint64_t>(Cell{U' ', 0, false, false});
constexpr uint64_t kAllColumns = ~uint64_t{0} >> (64 - kCols);
constexpr int kBgShift = std::countr_zero(kBgBits);
int BgOf(uint64_t c) { return static_cast<int>((c & kBgBits) >> kBgShift); }

// Set bits of a column mask. Without the popcnt instruction in the target
// (the x86-64 baseline) std::popcount is a call into libgcc, which the
// frames that use it (clears and flashes, several times a line) would take
// cold; this is a dozen inline instructions.
int Ones(uint64_t x) {
#ifdef __POPCNT__
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

// Cells that look the same on the terminal: a blank shows only its
// background. On words, so that the per-cell loops keep it inline.
bool LooksSame(const Cell& a, const Cell& b) {
  const uint64_t x = Bits(a), y = Bits(b);
  if (x == y) return true;
  return (x & ~kAttrBits) == kBlankBits && (y & ~kAttrBits) == kBlankBits && ((x ^ y) & kBgBits) == 0;
}

// A line of one cell repeated.
bool Uniform(const Cell* row) { return std::memcmp(row, row + 1, (kCols - 1) * sizeof(Cell)) == 0; }

#ifdef FLIPSIDE_AVX2
bool HasAvx2() {
  __builtin_cpu_init();  // may run before the runtime's own detection
  return __builtin_cpu_supports("avx2");
}
const bool has_avx2 = HasAvx2();
bool avx2 = has_avx2;

#define AVX2 __attribute__((target("avx2")))
AVX2 __m256i Load4(const Cell* cells) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)); }
AVX2 __m256i Words4(uint64_t word) { return _mm256_set1_epi64x(static_cast<long long>(word)); }
// The four lanes' signs, as four bits for the four columns from `col`.
AVX2 uint64_t Bits4(__m256i m, int col) {
  return static_cast<uint64_t>(_mm256_movemask_pd(_mm256_castsi256_pd(m))) << col;
}

AVX2 uint64_t DiffColumnsAvx2(const Cell* row, const Cell* shown) {
  uint64_t same = 0;
  for (int col = 0; col < kCols; col += 4) same |= Bits4(_mm256_cmpeq_epi64(Load4(row + col), Load4(shown + col)), col);
  return ~same & kAllColumns;
}

AVX2 uint64_t LooksDifferentColumnsAvx2(const Cell* row, const Cell* shown) {
  uint64_t same = 0;
  for (int col = 0; col < kCols; col += 4) {
    const __m256i x = Load4(row + col);
    const __m256i is_blank = _mm256_cmpeq_epi64(_mm256_and_si256(x, Words4(~kAttrBits)), Words4(kBlankBits));
    // A blank's foreground is not seen: its bits are left out of the compare.
    const __m256i seen = _mm256_andnot_si256(_mm256_and_si256(is_blank, Words4(kFgBits)),
                                             _mm256_xor_si256(x, Load4(shown + col)));
    same |= Bits4(_mm256_cmpeq_epi64(seen, _mm256_setzero_si256()), col);
  }
  return ~same & kAllColumns;
}

AVX2 uint64_t BlankColumnsAvx2(const Cell* row) {
  uint64_t blank = 0;
  for (int col = 0; col < kCols; col += 4)
    blank |= Bits4(_mm256_cmpeq_epi64(_mm256_and_si256(Load4(row + col), Words4(~kAttrBits)), Words4(kBlankBits)), col);
  return blank;
}
#endif

// One bit per column whose cell differs from the one shown, as words.
uint64_t DiffColumns(const Cell* row, const Cell* shown) {
#ifdef FLIPSIDE_AVX2
  if (avx2) return DiffColumnsAvx2(row, shown);
#endif
  uint64_t columns = 0;
  for (int col = 0; col < kCols; ++col)
    columns |= uint64_t{Bits(row[col]) != Bits(shown[col])} << col;
  return columns;
}

// One bit per column whose cell does not look like the one shown (the word
// compare of LooksSame, branch-free).
uint64_t LooksDifferentColumns(const Cell* row, const Cell* shown) {
#ifdef FLIPSIDE_AVX2
  if (avx2) return LooksDifferentColumnsAvx2(row, shown);
#endif
  uint64_t columns = 0;
#ifdef FLIPSIDE_SSE2
  // Two cells a vector, four a step. SSE2 has no 64-bit compare: a cell's
  // word is equal when both its 32-bit halves are, which packing the two
  // vectors' halves into one 32-bit lane a cell tells at once.
  static_assert(kCols % 4 == 0);
  const __m128i not_attr = _mm_set1_epi64x(static_cast<long long>(~kAttrBits));
  const __m128i blank = _mm_set1_epi64x(static_cast<long long>(kBlankBits));
  const __m128i fg = _mm_set1_epi64x(static_cast<long long>(kFgBits));
  const __m128i zero = _mm_setzero_si128(), ones = _mm_cmpeq_epi32(zero, zero);
  for (int col = 0; col < kCols; col += 4) {
    __m128i same_halves[2];
    for (int k = 0; k < 2; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + col + 2 * k));
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + col + 2 * k));
      const __m128i blank_halves = _mm_cmpeq_epi32(_mm_and_si128(x, not_attr), blank);
      const __m128i is_blank = _mm_and_si128(blank_halves, _mm_shuffle_epi32(blank_halves, _MM_SHUFFLE(2, 3, 0, 1)));
      // A blank's foreground is not seen: its bits are left out of the compare.
      const __m128i seen = _mm_andnot_si128(_mm_and_si128(is_blank, fg), _mm_xor_si128(x, y));
      same_halves[k] = _mm_cmpeq_epi32(seen, zero);
    }
    const __m128i same = _mm_cmpeq_epi32(_mm_packs_epi32(same_halves[0], same_halves[1]), ones);
    columns |= uint64_t(~_mm_movemask_ps(_mm_castsi128_ps(same)) & 15) << col;
  }
#else
  for (int col = 0; col < kCols; ++col) {
    const uint64_t x = Bits(row[col]);
    // A blank's foreground is not seen: its bits are left out of the compare.
    const uint64_t unseen = kFgBits & (0 - uint64_t{(x & ~kAttrBits) == kBlankBits});
    columns |= uint64_t{((x ^ Bits(shown[col])) & ~unseen) != 0} << col;
  }
#endif
  return columns;
}

// One bit per column holding a blank.
uint64_t BlankColumns(const Cell* row) {
#ifdef FLIPSIDE_AVX2
  if (avx2) return BlankColumnsAvx2(row);
#endif
  uint64_t columns = 0;
#ifdef FLIPSIDE_SSE2
  const __m128i not_attr = _mm_set1_epi64x(static_cast<long long>(~kAttrBits));
  const __m128i blank = _mm_set1_epi64x(static_cast<long long>(kBlankBits));
  for (int col = 0; col < kCols; col += 2) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + col));
    const __m128i halves = _mm_cmpeq_epi32(_mm_and_si128(x, not_attr), blank);
    const __m128i both = _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    columns |= uint64_t(_mm_movemask_pd(_mm_castsi128_pd(both))) << col;
  }
#else
  for (int col = 0; col < kCols; ++col) columns |= uint64_t{(Bits(row[col]) & ~kAttrBits) == kBlankBits} << col;
#endif
  return columns;
}

// The shown line takes the screen's cells, except in the `columns` still to
// be sent, which keep what the terminal shows there.
void TakeAllBut(uint64_t columns, const Cell* row, Cell* shown) {
  uint64_t keep[kCols];  // words, not Cells: nothing to construct
  int n = 0;
  for (uint64_t c = columns; c != 0; c &= c - 1) keep[n++] = Bits(shown[std::countr_zero(c)]);
  std::memcpy(shown, row, kCols * sizeof(Cell));
  n = 0;
  for (uint64_t c = columns; c != 0; c &= c - 1) StoreCell(&shown[std::countr_zero(c)], keep[n++]);
}

// What an erase of a line would save and cost: the blanks that must change
// (of every background), all the blanks, and the other cells that are right
// already and would have to be sent again (a two-column glyph counts three:
// its glyph and its right half, which goes with it). A line's blanks nearly
// always share one background (a recolour or a clear gives every cell the
// same): their words or-ed and and-ed tell, without a table.
struct Tally {
  int changed = 0, blanks = 0, kept = 0;
  uint64_t bg_or = 0, bg_and = ~uint64_t{0};
  uint64_t blank_columns = 0;
};

// Cell by cell, as the words come.
Tally TallyOneByOne(const Cell* row, const Cell* shown) {
  Tally t;
  for (int col = 0; col < kCols; ++col) {
    const uint64_t c = Bits(row[col]), s = Bits(shown[col]);
    if ((c & ~kAttrBits) == kBlankBits) {
      ++t.blanks;
      t.blank_columns |= uint64_t{1} << col;
      t.bg_or |= c;
      t.bg_and &= c;
      t.changed += ((c ^ s) & ~kFgBits) != 0;  // not a blank of the same background
    } else if ((c & kWideBit) && col + 1 < kCols) {
      t.kept += c == s && Bits(row[col + 1]) == Bits(shown[col + 1]) ? 3 : 0;
      ++col;
    } else {
      t.kept += c == s;
    }
  }
  return t;
}

#ifdef FLIPSIDE_SSE2
// TallyLine's masks, one bit a column: blanks, cells equal to the shown
// ones, cells unchanged but for their foreground, left halves of two-column
// glyphs; and the blanks' words or-ed and and-ed.
void TallyMasksSse2(const Cell* row, const Cell* shown, uint64_t& blank, uint64_t& equal, uint64_t& unchanged,
                    uint64_t& wide, uint64_t& bg_or, uint64_t& bg_and) {
  // Two cells a vector, four a step: a cell's word is equal when both its
  // 32-bit halves are; packing two vectors of per-cell results gives one
  // 32-bit lane a cell, whose signs make the step's four bits.
  static_assert(kCols % 4 == 0);
  const __m128i not_attr = _mm_set1_epi64x(static_cast<long long>(~kAttrBits));
  const __m128i blank_word = _mm_set1_epi64x(static_cast<long long>(kBlankBits));
  const __m128i not_fg = _mm_set1_epi64x(static_cast<long long>(~kFgBits));
  const __m128i wide_bit = _mm_set1_epi64x(static_cast<long long>(kWideBit));
  const __m128i zero = _mm_setzero_si128();
  auto both_halves = [](__m128i m) { return _mm_and_si128(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1))); };
  __m128i or_acc = zero, and_acc = _mm_cmpeq_epi32(zero, zero);
  __m128i is_blank[2], is_equal[2], is_unchanged[2], is_narrow[2];
  for (int col = 0; col < kCols; col += 4) {
    for (int k = 0; k < 2; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + col + 2 * k));
      const __m128i d = _mm_xor_si128(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shown + col + 2 * k)));
      const __m128i b = both_halves(_mm_cmpeq_epi32(_mm_and_si128(x, not_attr), blank_word));
      is_blank[k] = b;
      is_equal[k] = both_halves(_mm_cmpeq_epi32(d, zero));
      is_unchanged[k] = both_halves(_mm_cmpeq_epi32(_mm_and_si128(d, not_fg), zero));
      // The wide flag is in the upper half, the one whose sign is taken.
      is_narrow[k] = _mm_cmpeq_epi32(_mm_and_si128(x, wide_bit), zero);
      or_acc = _mm_or_si128(or_acc, _mm_and_si128(x, b));
      and_acc = _mm_andnot_si128(_mm_andnot_si128(x, b), and_acc);
    }
    auto bits = [](const __m128i* m) {
      return static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_packs_epi32(m[0], m[1]))));
    };
    blank |= bits(is_blank) << col;
    equal |= bits(is_equal) << col;
    unchanged |= bits(is_unchanged) << col;
    wide |= (bits(is_narrow) ^ 15) << col;
  }
  alignas(16) uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), or_acc);
  bg_or = lanes[0] | lanes[1];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), and_acc);
  bg_and = lanes[0] & lanes[1];
}
#endif

#ifdef FLIPSIDE_AVX2
AVX2 void TallyMasksAvx2(const Cell* row, const Cell* shown, uint64_t& blank, uint64_t& equal, uint64_t& unchanged,
                         uint64_t& wide, uint64_t& bg_or, uint64_t& bg_and) {
  __m256i or_acc = _mm256_setzero_si256(), and_acc = Words4(~uint64_t{0});
  for (int col = 0; col < kCols; col += 4) {
    const __m256i x = Load4(row + col);
    const __m256i d = _mm256_xor_si256(x, Load4(shown + col));
    const __m256i b = _mm256_cmpeq_epi64(_mm256_and_si256(x, Words4(~kAttrBits)), Words4(kBlankBits));
    blank |= Bits4(b, col);
    equal |= Bits4(_mm256_cmpeq_epi64(d, _mm256_setzero_si256()), col);
    unchanged |= Bits4(_mm256_cmpeq_epi64(_mm256_and_si256(d, Words4(~kFgBits)), _mm256_setzero_si256()), col);
    wide |= Bits4(_mm256_slli_epi64(x, 63 - std::countr_zero(kWideBit)), col);
    or_acc = _mm256_or_si256(or_acc, _mm256_and_si256(x, b));
    and_acc = _mm256_andnot_si256(_mm256_andnot_si256(x, b), and_acc);
  }
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), or_acc);
  bg_or = lanes[0] | lanes[1] | lanes[2] | lanes[3];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), and_acc);
  bg_and = lanes[0] & lanes[1] & lanes[2] & lanes[3];
}
#endif

// The same from a few masks gathered without a branch a cell: a line of
// a flash mixes blanks and glyphs at random, which a branch a cell would
// guess wrong again and again.
Tally TallyLine(const Cell* row, const Cell* shown) {
  uint64_t blank = 0, equal = 0, unchanged = 0, wide = 0;  // one bit a column
  uint64_t bg_or = 0, bg_and = ~uint64_t{0};
#ifdef FLIPSIDE_AVX2
  if (avx2) {
    TallyMasksAvx2(row, shown, blank, equal, unchanged, wide, bg_or, bg_and);
  } else {
    TallyMasksSse2(row, shown, blank, equal, unchanged, wide, bg_or, bg_and);
  }
#elif defined(FLIPSIDE_SSE2)
  TallyMasksSse2(row, shown, blank, equal, unchanged, wide, bg_or, bg_and);
#else
  for (int col = 0; col < kCols; ++col) {
    const uint64_t c = Bits(row[col]), d = c ^ Bits(shown[col]);
    const uint64_t b = 0 - uint64_t{(c & ~kAttrBits) == kBlankBits};  // all ones for a blank
    blank |= (b & 1) << col;
    equal |= uint64_t{d == 0} << col;
    unchanged |= uint64_t{(d & ~kFgBits) == 0} << col;
    wide |= uint64_t{(c & kWideBit) != 0} << col;
    bg_or |= c & b;
    bg_and &= c | ~b;
  }
#endif
  // A left half's partner is always its right half on a Screen; were it
  // not, the cells are counted as they come.
  const uint64_t leads = wide & (kAllColumns >> 1);
  const uint64_t tails = leads << 1;
  if ((tails & (blank | leads)) != 0) return TallyOneByOne(row, shown);
  Tally t;
  t.changed = Ones(blank & ~unchanged);
  t.blanks = Ones(blank);
  t.kept = Ones(equal & ~blank & ~leads & ~tails) + 3 * Ones(leads & equal & (equal >> 1));
  t.bg_or = bg_or;
  t.bg_and = bg_and;
  t.blank_columns = blank;
  return t;
}

}  // namespace

// Gathers a frame's bytes in a fixed buffer and moves them to the output
// string in a few large appends: a byte costs one store instead of a
// string's length and capacity bookkeeping. Callers make room first.
struct Renderer::Sink {
  // Enough for one grid row, the most any caller asks room for: each cell a
  // move (14), a colour (10) and a glyph (7, stored as 8), plus a line erase.
  static constexpr size_t kRowBytes = kCols * 32 + 32;

  explicit Sink(std::string& o) : out(o) {}
  ~Sink() { Flush(); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void Room(size_t n) {
    if (static_cast<size_t>(buf + sizeof buf - p) < n) Flush();
  }
  void Flush() {
    out.append(buf, static_cast<size_t>(p - buf));
    p = buf;
  }
  // Bytes written so far, flushed or not.
  size_t Size() const { return out.size() + static_cast<size_t>(p - buf); }

  void Put(char c) { *p++ = c; }
  void Put(const char* s, size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  template <size_t N>
  void Put(const char (&s)[N]) {
    Put(s, N - 1);
  }
  void Int(int v) {
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (v < 0) *p++ = '-';
    while (n > 0) *p++ = digits[--n];
  }

  std::string& out;
  char buf[2 * kRowBytes];
  char* p = buf;
};

bool Renderer::AllowAvx2(bool allow) {
#ifdef FLIPSIDE_AVX2
  avx2 = allow && has_avx2;
  return avx2;
#else
  (void)allow;
  return false;
#endif
}

Renderer::Renderer() {
  for (auto& row : shown_) row.fill(kUnknown);
}

void Renderer::SetWideAmbiguous(bool wide) {
  wide_ = wide;
  valid_ = false;
  glyphs_.fill(GlyphBytes{});
  glyphs_kept_ = 0;
}

void Renderer::SetOrigin(int top, int left) {
  top_ = top;
  left_ = left;
  valid_ = false;
}

void Renderer::AppendSgr(uint8_t attr, std::string& out) {
  Sink sink(out);
  sink.Put("\x1b[");
  sink.Int(FgCode(attr & 15));
  sink.Put(';');
  sink.Int(BgCode(attr >> 4));
  sink.Put('m');
}

void Renderer::AppendGlyph(const Cell& cell, std::string& out) const {
  Sink sink(out);
  PutGlyph(cell, sink);
}

void Renderer::PutGlyph(const Cell& cell, Sink& out) const {
  if (cell.cont) {
    out.Put(' ');  // a right half without its glyph: only its blank is left
    return;
  }
  if (cell.ch < 0x80) {
    out.Put(static_cast<char>(cell.ch));
    return;
  }
  // A game draws the same hundred glyphs or so over and over: their bytes
  // are worked out once (width lookup, UTF-8, the partner of a narrow-drawn
  // one) and kept in a table by code point, a glyph in the first free slot
  // from its own.
  const size_t home = (cell.ch * 0x9E3779B1u) >> 24;  // the top 8 bits: 256 slots
  static_assert(std::tuple_size_v<decltype(glyphs_)> == 256);
  const GlyphBytes* g = &glyphs_[home];
  for (size_t i = home; g->ch != cell.ch || g->wide != cell.wide; g = &glyphs_[i = (i + 1) % glyphs_.size()]) {
    if (g->ch == 0) [[unlikely]] {
      g = &Learn(cell, home, i);
      break;
    }
  }
  // All eight bytes at once (callers leave room for them), the glyph's kept.
  std::memcpy(out.p, g->bytes, sizeof g->bytes);
  out.p += g->size;
}

Renderer::GlyphBytes& Renderer::Learn(const Cell& cell, size_t home, size_t free) const {
  // Three quarters full: the table starts again (a game never gets there).
  if (++glyphs_kept_ > glyphs_.size() * 3 / 4) {
    glyphs_.fill(GlyphBytes{});
    glyphs_kept_ = 1;
    free = home;
  }
  GlyphBytes& g = glyphs_[free];
  std::string bytes;
  AppendUtf8(bytes, cell.ch);
  if (cell.wide && TerminalColumns(cell.ch, wide_) == 1) AppendUtf8(bytes, NarrowPartner(cell.ch));
  g.ch = cell.ch;
  g.wide = cell.wide;
  g.size = static_cast<uint8_t>(bytes.size());
  std::memcpy(g.bytes, bytes.data(), bytes.size());
  return g;
}

void Renderer::SetColour(const Cell& cell, Sink& out) {
  int fg = cell.attr & 15, bg = cell.attr >> 4;
  if (Blank(cell) && fg_ >= 0) fg = fg_;  // a blank's foreground is never seen
  if (fg == fg_ && bg == bg_) return;
  out.Put("\x1b[");
  if (fg != fg_) out.Int(FgCode(fg));
  if (fg != fg_ && bg != bg_) out.Put(';');
  if (bg != bg_) out.Int(BgCode(bg));
  out.Put('m');
  fg_ = fg;
  bg_ = bg;
}

namespace {

// Bytes of "CSI n X" (n left out when it is 1).
int RelativeCost(int n) { return n > 1 ? 3 + Digits(n) : 3; }

}  // namespace

// "CSI n X", with n left out when it is 1.
void Renderer::PutRelative(int n, char final, Sink& out) {
  out.Put("\x1b[");
  if (n > 1) out.Int(n);
  out.Put(final);
}

// One or two unchanged ASCII cells that look right in the current colours
// cost fewer bytes to send again than a move over them.
bool Renderer::Resendable(const Screen& screen, int line, int from, int to) const {
  for (int c = from; c < to; ++c) {
    const Cell& s = screen.At(line, c);
    if (s.wide || s.cont || s.ch >= 0x80 || (s.attr >> 4) != bg_ || !(Blank(s) || (s.attr & 15) == fg_)) return false;
  }
  return true;
}

void Renderer::MoveTo(const Screen& screen, int line, int col, Sink& out) {
  if (cur_line_ == line && cur_col_ == col) return;
  // Straight down a line (one line's erase after another's): IND, two
  // bytes, is the cheapest there is.
  if (line == cur_line_ + 1 && col == cur_col_ && col >= 0) {
    out.Put("\x1b" "D");
    cur_line_ = line;
    return;
  }
  // Right along the same line (over a gap between glyphs, the commonest
  // move): CSI C, or one or two cells sent again, as the weighing below
  // would choose. An absolute move costs at least six bytes, CSI C at most
  // five, and a carriage return and a move right never less than CSI C.
  if (line == cur_line_ && col > cur_col_ && cur_col_ >= 0) {
    const int gap = col - cur_col_;
    if (gap <= 2 && Resendable(screen, line, cur_col_, col)) {
      for (int c = cur_col_; c < col; ++c) out.Put(static_cast<char>(screen.At(line, c).ch));
    } else {
      PutRelative(gap, 'C', out);
    }
    cur_col_ = col;
    return;
  }
  // Otherwise the cheapest of: an absolute move; a vertical move (IND for
  // one line down, which cannot scroll since the target row exists)
  // followed by a horizontal one (backspaces, a carriage return and a move
  // right, CSI C or D).
  const int abs_cost = 4 + Digits(top_ + line + 1) + Digits(left_ + col + 1);
  enum class V { None, Ind, Csi } v = V::None;
  enum class H { None, Backspace, Right, Left, Return } h = H::None;
  int cost = abs_cost + 1;
  if (cur_line_ >= 0 && cur_col_ >= 0) {
    int v_cost = 0;
    if (line == cur_line_ + 1) {
      v = V::Ind;
      v_cost = 2;
    } else if (line != cur_line_) {
      v = V::Csi;
      v_cost = RelativeCost(std::abs(line - cur_line_));
    }
    int h_cost = 0;
    if (col < cur_col_) {
      const int back = cur_col_ - col;
      h = back <= 2 ? H::Backspace : H::Left;
      h_cost = back <= 2 ? back : RelativeCost(back);
    } else if (col > cur_col_) {
      const int gap = col - cur_col_;
      h = H::Right;
      h_cost = RelativeCost(gap);
    }
    const int to_col = left_ + col;  // columns right of the terminal's first
    const int return_cost = 1 + (to_col > 0 ? RelativeCost(to_col) : 0);
    if (col != cur_col_ && return_cost < h_cost) {
      h = H::Return;
      h_cost = return_cost;
    }
    cost = v_cost + h_cost;
  }
  if (cost >= abs_cost) {
    out.Put("\x1b[");
    out.Int(top_ + line + 1);
    out.Put(';');
    out.Int(left_ + col + 1);
    out.Put('H');
  } else {
    if (v == V::Ind) out.Put("\x1b" "D");
    if (v == V::Csi) PutRelative(std::abs(line - cur_line_), line > cur_line_ ? 'B' : 'A', out);
    switch (h) {
      case H::None:
        break;
      case H::Backspace:
        for (int c = col; c < cur_col_; ++c) out.Put('\b');
        break;
      case H::Right:
        PutRelative(col - cur_col_, 'C', out);
        break;
      case H::Left:
        PutRelative(cur_col_ - col, 'D', out);
        break;
      case H::Return:
        out.Put('\r');
        if (left_ + col > 0) PutRelative(left_ + col, 'C', out);
        break;
    }
  }
  cur_line_ = line;
  cur_col_ = col;
}

uint64_t Renderer::EraseLineIfCheaper(const Screen& screen, int line, uint16_t shown_backgrounds, Sink& out,
                                      bool& send_all) {
  send_all = false;
  auto& shown = shown_[line];
  const Cell* row = &screen.At(line, 0);
  LineMemo& memo = memo_[line];
  // Most lines of a recoloured or cleared screen are one blank from end to
  // end, and so was the line shown before: they are told apart at once.
  // (The screen knows its blank lines; one it does not know as blank goes
  // the long way below, to the same bytes.)
  if (screen.BlankLine(line) && Blank(shown[0]) && Uniform(shown.data())) {
    const int bg = row[0].attr >> 4;
    // Every cell changes and none was right: the erase is the cheapest.
    if (bg != shown[0].attr >> 4) EraseLine(screen, line, bg, out);
    // Either way the line now looks like the screen's, blank for blank.
    std::memcpy(shown.data(), row, sizeof shown);
    memo.Remember(kAllColumns, screen.GlyphsVersion(line));
    return 0;
  }
  // A line all in one background that the line shown has nowhere (a flash
  // over the field, the field over a flash): every blank changes, and no
  // cell was right already, its attribute being new. Only its blanks need
  // counting, and a recolour (the second flash of a blast) leaves them as
  // they were.
  Tally tally;
  uint64_t looks_different = 0;  // zero: not worked out
  const uint16_t backgrounds = screen.Backgrounds(line);
  if (Ones(backgrounds) == 1 && (backgrounds & shown_backgrounds) == 0) {
    if (memo.glyphs_version != screen.GlyphsVersion(line)) memo.Remember(BlankColumns(row), screen.GlyphsVersion(line));
    tally.blanks = tally.changed = Ones(memo.blanks);
    const auto bg = static_cast<uint8_t>(std::countr_zero(backgrounds) << 4);
    if (tally.blanks > 0) tally.bg_or = tally.bg_and = Bits(Cell{U' ', bg, false, false});
    tally.blank_columns = memo.blanks;
  } else {
    // A line of one glyph repeated (the ground line) has no blank to erase.
    if (!Blank(row[0]) && Uniform(row)) {
      memo.Remember(0, screen.GlyphsVersion(line));
      return DiffColumns(row, shown.data());
    }
    // Nor has a line with a dozen cells or fewer that look different: the
    // erase could save no more than their blanks. After a clear in another
    // foreground every blank differs as bytes but not to the eye, so the
    // count is of the cells that look different. Worth a look when the
    // line keeps its background (after a clear; a flash changes it).
    if (((row[0].attr ^ shown[0].attr) & 0xF0) == 0) {
      // A few differing words are sent as they are. After a clear in
      // another foreground every blank differs as a word, as the last
      // column's blank tells: the count of words would be wasted.
      const Cell& last = row[kCols - 1];
      if (!(Blank(last) && Blank(shown[kCols - 1]) && last != shown[kCols - 1])) {
        const uint64_t differ = DiffColumns(row, shown.data());
        if (Ones(differ) <= 12) return differ;
      }
      looks_different = LooksDifferentColumns(row, shown.data());
      if (Ones(looks_different) <= 12) {
        TakeAllBut(looks_different, row, shown.data());
        return looks_different;
      }
    }
    tally = TallyLine(row, shown.data());
    memo.Remember(tally.blank_columns, screen.GlyphsVersion(line));
  }
  int changed = tally.changed, kept = tally.kept;
  const int blanks = tally.blanks;
  const uint64_t bg_or = tally.bg_or, bg_and = tally.bg_and, blank_columns = tally.blank_columns;
  int bg = BgOf(bg_or);
  const bool one_background = ((bg_or ^ bg_and) & kBgBits) == 0;
  if (!one_background && blanks > 0) {
    // Blanks of several backgrounds: the erase takes the one most of the
    // changed blanks have, and the blanks of the others that looked right
    // must be sent again.
    int changed_blanks[16] = {}, same_blanks[16] = {};
    for (int col = 0; col < kCols; ++col) {
      if (!Blank(row[col])) {
        col += row[col].wide ? 1 : 0;
        continue;
      }
      ++(LooksSame(row[col], shown[col]) ? same_blanks : changed_blanks)[row[col].attr >> 4];
    }
    bg = 0;
    for (int b = 1; b < 16; ++b)
      if (changed_blanks[b] > changed_blanks[bg]) bg = b;
    kept += blanks - changed - same_blanks[bg];
    changed = changed_blanks[bg];
  }
  // A move, a colour and the erase cost about a dozen bytes; each blank they
  // cover saves one, each cell that was right already costs its glyph again.
  if (changed <= 12 + kept) {
    if (looks_different == 0) return DiffColumns(row, shown.data());
    // Blanks that differ in their unseen foreground alone need no look.
    TakeAllBut(looks_different, row, shown.data());
    return looks_different;
  }
  EraseLine(screen, line, bg, out);
  if (one_background) {
    // Every blank has the erased background: every other cell is sent, and
    // then the line shows the screen's.
    std::memcpy(shown.data(), row, sizeof shown);
    send_all = true;
    return ~blank_columns & kAllColumns;
  }
  // The erased cells. The blanks of that background look the same and are
  // taken as they are, so that only the other cells differ as words.
  const Cell erased{U' ', static_cast<uint8_t>(bg << 4 | fg_), false, false};
  uint64_t differ = 0;
  const uint64_t erased_look = Bits(erased) & ~kFgBits;
  for (int col = 0; col < kCols; ++col) {
    const uint64_t c = Bits(row[col]);
    const bool same = (c & ~kFgBits) == erased_look;
    shown[col] = same ? row[col] : erased;
    differ |= uint64_t{!same} << col;
  }
  return differ;
}

void Renderer::EraseLine(const Screen& screen, int line, int bg, Sink& out) {
  MoveTo(screen, line, 0, out);
  const Cell blank{U' ', static_cast<uint8_t>(bg << 4 | (fg_ >= 0 ? fg_ : 7)), false, false};
  SetColour(blank, out);
  // ECH fills with the current background and leaves the cursor in place.
  static_assert(kCols == 60);
  out.Put("\x1b[60X");
}

void Renderer::Clear(const Screen& screen, Sink& out) {
  // Most blanks share one background (black, or the grey of a banner
  // screen): clearing in it leaves only the other cells to send. The
  // terminal fills cleared cells with the current background.
  std::array<int, 16> blanks{};
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col)
      if (Blank(screen.At(line, col))) ++blanks[screen.At(line, col).attr >> 4];
  const int bg = static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  out.Put("\x1b[0;");
  out.Int(BgCode(bg));
  out.Put("m\x1b[2J");
  const uint64_t blank = Bits(Cell{U' ', static_cast<uint8_t>(bg << 4 | 7), false, false});
  for (auto& row : shown_)
    for (Cell& cell : row) StoreCell(&cell, blank);
  fg_ = -1;  // the terminal's default, which no cell asks for
  bg_ = bg;
  cur_line_ = cur_col_ = -1;
}

void Renderer::PlaceCursor(const Screen& screen, Sink& out) {
  if (cursor_visible_) {
    // Past the last cell the console keeps the cursor on the last line.
    MoveTo(screen, std::min(screen.CursorLine(), kLines - 1), screen.CursorCol(), out);
    if (cursor_shown_ != 1) out.Put("\x1b[?25h");
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    out.Put("\x1b[?25l");
    cursor_shown_ = 0;
  }
}

// A cell's colour, if the terminal's differs, and its glyph: mostly a cell
// in the colours of the last one sent, an ASCII byte. The calls (and their
// set-up) are made only when there is something more to send.
inline __attribute__((always_inline)) void Renderer::PutCell(const Cell& cell, Sink& out) {
  if (cell.attr != (fg_ | bg_ << 4) && !(Blank(cell) && fg_ >= 0 && cell.attr >> 4 == bg_)) SetColour(cell, out);
  if (cell.ch < 0x80 && !cell.cont)
    out.Put(static_cast<char>(cell.ch));
  else
    PutGlyph(cell, out);
}

// Mostly the cell right after the last one sent: the move is made only
// when it is not.
inline __attribute__((always_inline)) void Renderer::Send(const Screen& screen, const Cell* row, int line, int col,
                                                           int width, Sink& out) {
  if (col != cur_col_ || line != cur_line_) MoveTo(screen, line, col, out);
  PutCell(row[col], out);
  cur_col_ = col + width;
  // After the grid's last column the terminal may hold the cursor in a
  // pending wrap; the next row starts with an absolute move anyway.
  if (cur_col_ >= kCols) cur_line_ = cur_col_ = -1;
}

void Renderer::SendRuns(const Screen& screen, const Cell* row, int line, uint64_t columns, Sink& out) {
  while (columns != 0) {
    int col = std::countr_zero(columns);
    const int end = col + std::countr_one(columns >> col);
    MoveTo(screen, line, col, out);
    while (col < end) {
      PutCell(row[col], out);
      col += row[col].wide && col + 1 < kCols ? 2 : 1;
    }
    columns &= ~uint64_t{0} << col;
    cur_col_ = col;
    // After the grid's last column the terminal may hold the cursor in a
    // pending wrap; the next row starts with an absolute move anyway.
    if (col >= kCols) cur_line_ = cur_col_ = -1;
  }
}

void Renderer::Frame(const Screen& screen, std::string& out_string) {
  const size_t start = out_string.size();
  Sink out(out_string);
  out.Room(Sink::kRowBytes);
  out.Put("\x1b[?2026h");
  const size_t body = out.Size();
  const bool wiped = !valid_ || screen.Wipes() != wipes_seen_;
  wipes_seen_ = screen.Wipes();
  // Rows the screen has not changed since the frame last shown need no look,
  // as long as it is the same screen and its history went forward.
  const bool every_row = !valid_ || screen.Id() != seen_id_ || screen.Version() < seen_version_;
  if (!valid_) {
    Clear(screen, out);
    valid_ = true;
  }
  // The screen keeps which columns changed since it was last presented; when
  // that was the frame shown here, only those need a look.
  const bool dirty_only = !every_row && !wiped && screen.DirtySince() == seen_version_;
  // Blanks counted on another screen, or on another version of this one,
  // tell nothing of this one's.
  if (every_row) memo_.fill(LineMemo{});
  for (int line = 0; line < kLines; ++line) {
    if (!every_row && screen.RowVersion(line) <= seen_version_) continue;
    // Once this line is dealt with, the terminal shows the screen's.
    const uint16_t shown_backgrounds = memo_[line].backgrounds;
    memo_[line].backgrounds = screen.Backgrounds(line);
    auto& shown = shown_[line];
    out.Room(Sink::kRowBytes);
    const Cell* row = &screen.At(line, 0);
    uint64_t columns = screen.DirtyColumns(line);
    if (wiped) {
      bool send_all;
      columns = EraseLineIfCheaper(screen, line, shown_backgrounds, out, send_all);
      if (send_all) {
        SendRuns(screen, row, line, columns, out);
        continue;
      }
    } else if (!dirty_only) {
      // Rewritten with the same cells (the status lines, every frame).
      if (std::memcmp(row, shown.data(), sizeof shown) == 0) continue;
      columns = DiffColumns(row, shown.data());
    }
    for (int next = 0; columns != 0;) {  // `next`: the first column not yet dealt with
      int col = std::countr_zero(columns);
      columns &= columns - 1;
      if (col < next || Bits(row[col]) == Bits(shown[col])) continue;
      // A glyph's right half that differs is dealt with from its left half.
      if (row[col].cont && col > 0 && row[col - 1].wide) --col;
      const Cell& cell = row[col];
      const int width = cell.wide && col + 1 < kCols ? 2 : 1;
      next = col + width;
      const bool changed = !LooksSame(cell, shown[col]) ||
                           (width == 2 && row[col + 1] != shown[col + 1]);
      if (!changed) {
        // A blank that only looks the same is taken as it is, so that the
        // row compares as bytes next time.
        shown[col] = cell;
        continue;
      }
      Send(screen, row, line, col, width, out);
      shown[col] = cell;
      if (width == 2) shown[col + 1] = row[col + 1];
    }
  }
  seen_id_ = screen.Id();
  seen_version_ = screen.Version();
  out.Room(Sink::kRowBytes);
  PlaceCursor(screen, out);
  if (out.Size() == body) {
    out.p = out.buf;
    out_string.resize(start);
    return;
  }
  out.Put("\x1b[?2026l");
}

void Renderer::Dump(const Screen& screen, std::string& out) const {
  auto blank = [](const Cell& c) {
    return !c.wide && (c.ch == U' ' || c.cont) && (c.attr >> 4) == 0;
  };
  int last_line = -1;
  for (int line = 0; line < kLines; ++line)
    for (int col = 0; col < kCols; ++col)
      if (!blank(screen.At(line, col))) last_line = line;
  for (int line = 0; line <= last_line; ++line) {
    int end = kCols;
    while (end > 0 && blank(screen.At(line, end - 1))) --end;
    int attr = -1;
    for (int col = 0; col < end;) {
      const Cell& cell = screen.At(line, col);
      if (cell.attr != attr) {
        AppendSgr(cell.attr, out);
        attr = cell.attr;
      }
      AppendGlyph(cell, out);
      col += cell.wide ? 2 : 1;
    }
    out += "\x1b[0m\r\n";
  }
}

}  // namespace con
