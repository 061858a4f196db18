// The portable rho kernel: the walks in scalar Montgomery arithmetic, one slot after the
// other (the out-of-order core overlaps their independent chains), and their gcds four at a time.
#include "arith/rho_kernel.hpp"

#include "arith/montgomery.hpp"

namespace {

// a[i] = gcd(a[i], n[i]) for four pairs with n[i] odd, by the binary method as in gcd_binary,
// side by side: one binary gcd is a chain of dependent operations (for 50-bit numbers about 70
// rounds of some 6 cycles, as long as 200 steps of one walk in the vector kernel), and the
// chains of four pairs overlap in the pipeline. A finished pair (a = b) stays as it is.
inline void gcd4_round(uint64_t& a, uint64_t& b, bool& running) {
  const uint64_t lo = a < b ? a : b;
  const uint64_t d = (a < b ? b : a) - lo;
  a = lo;
  // Without a branch (d = 0 ends the pair: b = lo): which pair ends when is not predictable.
  b = (d >> __builtin_ctzll(d | (1ULL << 63))) + (lo & (0 - static_cast<uint64_t>(d == 0)));
  running |= d != 0;
}

void gcd4(uint64_t* a, const uint64_t* n) {
  uint64_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
  uint64_t b0 = n[0], b1 = n[1], b2 = n[2], b3 = n[3];
  a0 = a0 == 0 ? b0 : a0 >> __builtin_ctzll(a0);
  a1 = a1 == 0 ? b1 : a1 >> __builtin_ctzll(a1);
  a2 = a2 == 0 ? b2 : a2 >> __builtin_ctzll(a2);
  a3 = a3 == 0 ? b3 : a3 >> __builtin_ctzll(a3);
  for (bool running = true; running;) {
    running = false;
    gcd4_round(a0, b0, running);
    gcd4_round(a1, b1, running);
    gcd4_round(a2, b2, running);
    gcd4_round(a3, b3, running);
  }
  a[0] = a0;
  a[1] = a1;
  a[2] = a2;
  a[3] = a3;
}

// Montgomery residues in the lazy form (mont_mul_lazy, n < 2^60). A walk value y stays below 3n
// (a product below 2n plus one < n), the difference x + 3n - y below 6n, the product below 2n,
// so every multiplication has operands with a*b < 16 n^2. In ordinary terms the walk is the one
// of rho_kernel.hpp: with c = R mod n, (yR)^2 R^-1 + R = (y^2 + 1) R; the product is the
// ordinary one times a power of R, a unit.
class ScalarRhoKernel final : public RhoKernel {
 public:
  void load(int s, uint64_t n) override {
    m_[s] = mont_setup(n);
    y_[s] = x_[s] = mont_from(2, m_[s]);
    acc_[s] = m_[s].one;
  }
  void anchor(int s) override { x_[s] = y_[s]; }
  // REDC of a value below 3n < R is already below n.
  uint64_t value(int s) const override { return mont_to(y_[s], m_[s]); }
  uint64_t anchor_value(int s) const override { return mont_to(x_[s], m_[s]); }

  void run(uint64_t steps) override {
    for (uint64_t i = 0; i < steps; ++i) {
      for (int s = 0; s < rho_lane_slots; ++s) {
        const MontModulus& mm = m_[s];
        const uint64_t v = mont_mul_lazy(y_[s], y_[s], mm) + mm.one;
        y_[s] = v;
        acc_[s] = mont_mul_lazy(acc_[s], x_[s] + 3 * mm.n - v, mm);
      }
    }
  }

  // The busy slots four at a time, the last group padded.
  void gcds(uint32_t busy, uint64_t* g) const override {
    uint64_t a[rho_lane_slots + 3], n[rho_lane_slots + 3];
    int at[rho_lane_slots];
    int count = 0;
    for (int s = 0; s < rho_lane_slots; ++s) {
      if (((busy >> s) & 1u) == 0) continue;
      a[count] = acc_[s];
      n[count] = m_[s].n;
      at[count++] = s;
    }
    for (int i = count; i % 4 != 0; ++i) a[i] = n[i] = 1;
    for (int i = 0; i < count; i += 4) gcd4(a + i, n + i);
    for (int i = 0; i < count; ++i) g[at[i]] = a[i];
  }

 private:
  MontModulus m_[rho_lane_slots];
  uint64_t x_[rho_lane_slots], y_[rho_lane_slots], acc_[rho_lane_slots];
};

}  // namespace

std::unique_ptr<RhoKernel> make_scalar_rho_kernel() { return std::make_unique<ScalarRhoKernel>(); }
