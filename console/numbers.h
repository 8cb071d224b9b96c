// Number conversions with the results the game's platform gives, without
// undefined behaviour.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace con {

// Float to 32-bit int by truncation toward zero. A value outside the int range
// (or NaN) gives INT32_MIN, the "integer indefinite" an x86 conversion yields.
inline int32_t TruncToInt(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// 32-bit product with the wrap-around of two's complement hardware.
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(a) * b));
}

// 32-bit sum with the wrap-around of two's complement hardware.
inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// a - b, held at the int64 limits instead of overflowing (times from a
// clock that jumped, or from a caller that passes anything).
inline int64_t SaturatingSub(int64_t a, int64_t b) {
  int64_t d;
  if (__builtin_sub_overflow(a, b, &d)) return b < 0 ? INT64_MAX : INT64_MIN;
  return d;
}

// std::bit_cast, which the libc++ of some toolchains (emscripten's) lacks;
// the compiler's own builtin is what std::bit_cast is made of elsewhere.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                std::is_trivially_copyable_v<To>);
  return __builtin_bit_cast(To, from);
}

// `value` with one decimal, as printf's "%0.1f" writes it, into [first, last);
// returns the end. std::to_chars where the library has it for floating
// point (libc++ before 14 does not), else snprintf, which gives the same
// exact digits.
inline char* FixedOneDecimal(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::fixed, 1).ptr;
#else
  const int n = std::snprintf(first, static_cast<size_t>(last - first), "%.1f", value);
  if (n < 0) return first;
  return n < last - first ? first + n : last - 1;  // cut short, as snprintf cut it
#endif
}

}  // namespace con
