// Number conversions with the results the game's platform gives, without
// undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>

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

}  // namespace con
