// The renderer's look at a line: which of its 60 cells differ from what the
// terminal shows, which are blanks, and what erasing the line would save,
// each a mask of one bit a column. Four cells a step with AVX2 (chosen once
// at start), two with SSE2, one by one elsewhere (FLIPSIDE_NO_SIMD forces
// that, so that every way is tested). Included by renderer.cpp alone: all of
// it is inline in the renderer's loops.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

#include "console/numbers.h"
#include "console/screen.h"

namespace con {
namespace {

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
}  // namespace con
