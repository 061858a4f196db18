// The two forms of the AVX-512 kernels' IFMA arithmetic as types with one interface, so that a
// kernel is written once for both: OneLimb for odd moduli below 2^52 (ifma_montgomery.hpp,
// R = 2^52), TwoLimb below 2^63 (ifma_two_limb.hpp, R = 2^104). Included only by the AVX-512
// kernel files; every function carries the AVX-512 target.
#pragma once
#if defined(__x86_64__)
#include "arith/avx512/ifma_montgomery.hpp"
#include "arith/avx512/ifma_two_limb.hpp"
#include "arith/montgomery.hpp"

// The arithmetic of the lanes, one limb (moduli below 2^52) or two (below 2^63): the moduli with
// R mod n (`one`), and R^2 mod n per number for the Lucas ladder's Q.
struct OneLimb {
  using Mod = IfmaModuli;
  static constexpr bool one_in_scalar = false;
  static uint64_t r_mod(uint64_t) { return 0; }
  // R^2 mod n = (R mod n) 2^52 mod n, by one 128-by-64 division (the high word is below n).
  static uint64_t r_squared(uint64_t n) {
    const uint64_t r1 = (uint64_t{1} << 52) % n;
    return mont_mod128(r1 >> 12, r1 << 52, n);
  }
  VALDRIN_AVX512_INLINE static Mod moduli(__m512i n, __m512i) { return ifma_moduli(n); }
  VALDRIN_AVX512_INLINE static __m512i one(const Mod& m) { return m.one; }
  VALDRIN_AVX512_INLINE static __m512i modulus(const Mod& m) { return m.n; }
  VALDRIN_AVX512_INLINE static __m512i mul(__m512i a, __m512i b, const Mod& m) { return ifma_mul(a, b, m); }
  VALDRIN_AVX512_INLINE static __m512i sqr(__m512i a, const Mod& m) { return ifma_mul(a, a, m); }
  VALDRIN_AVX512_INLINE static __m512i add(__m512i a, __m512i b, const Mod& m) { return ifma_add(a, b, m); }
  VALDRIN_AVX512_INLINE static __m512i sub(__m512i a, __m512i b, const Mod& m) { return ifma_sub(a, b, m); }
};

struct TwoLimb {
  struct Mod {
    IfmaWideModuli w;
    __m512i one;
  };
  static constexpr bool one_in_scalar = true;
  static uint64_t r_mod(uint64_t n) { return two_limb_r_mod(n); }
  static uint64_t r_squared(uint64_t n) { return two_limb_r_squared(n); }
  VALDRIN_AVX512_INLINE static Mod moduli(__m512i n, __m512i one) { return {ifma_wide_moduli(n), one}; }
  VALDRIN_AVX512_INLINE static __m512i one(const Mod& m) { return m.one; }
  VALDRIN_AVX512_INLINE static __m512i modulus(const Mod& m) { return m.w.n; }
  VALDRIN_AVX512_INLINE static __m512i mul(__m512i a, __m512i b, const Mod& m) { return ifma_wide_mul(a, b, m.w); }
  VALDRIN_AVX512_INLINE static __m512i sqr(__m512i a, const Mod& m) { return ifma_wide_sqr(a, m.w); }
  VALDRIN_AVX512_INLINE static __m512i add(__m512i a, __m512i b, const Mod& m) { return ifma_wide_add(a, b, m.w); }
  VALDRIN_AVX512_INLINE static __m512i sub(__m512i a, __m512i b, const Mod& m) { return ifma_wide_sub(a, b, m.w); }
};

// The moduli of batch lanes (a multiple of 8), with R mod n computed one number at a time where
// the arithmetic needs it.
template <class A, int batch>
VALDRIN_AVX512_INLINE void load_moduli(const uint64_t* nn, typename A::Mod* m) {
  constexpr int vectors = batch / 8;
  alignas(64) uint64_t ones[batch] = {};
  if constexpr (A::one_in_scalar) {
    for (int i = 0; i < batch; ++i) ones[i] = A::r_mod(nn[i]);
  }
  for (int k = 0; k < vectors; ++k) m[k] = A::moduli(_mm512_loadu_si512(nn + 8 * k), _mm512_loadu_si512(ones + 8 * k));
}

#endif
