// mulmod and powmod: products above 2^64, the unreduced start value of powmod, and agreement
// with PARI on random arguments.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "arith/modular.hpp"
#include "support/pari_oracle.hpp"

namespace {

TEST(Mulmod, ReducesProductsAbove2To64) {
  // (m-1)^2 = m^2 - 2m + 1 = 1 (mod m), and for large m the product is far above 2^64.
  std::mt19937_64 rng(11);
  std::vector<uint64_t> moduli = {2, 3, 4, 1ULL << 32, (1ULL << 32) + 1, (1ULL << 62) + 1,
                                  (1ULL << 63) - 25, (1ULL << 63) - 1};
  for (int i = 0; i < 1000; ++i) moduli.push_back(2 + rng() % ((1ULL << 63) - 2));
  for (uint64_t m : moduli) EXPECT_EQ(mulmod(m - 1, m - 1, m), 1u) << "m = " << m;
}

TEST(Mulmod, ZeroAndOneFactors) {
  const uint64_t m = (1ULL << 63) - 25;
  EXPECT_EQ(mulmod(0, m - 1, m), 0u);
  EXPECT_EQ(mulmod(1, m - 1, m), m - 1);
  EXPECT_EQ(mulmod(m, m, m), 0u);  // a factor equal to the modulus (the rho sequence can reach n)
  EXPECT_EQ(mulmod(5, 7, 1), 0u);
}

TEST(Powmod, ExponentZeroGivesOneForEveryModulus) {
  for (uint64_t m : {1ULL, 2ULL, 3ULL, 1000003ULL, (1ULL << 63) - 1}) {
    for (uint64_t b : {0ULL, 1ULL, 2ULL, 11ULL, 1ULL << 40}) EXPECT_EQ(powmod(b, 0, m), 1u) << b << " " << m;
  }
}

TEST(Powmod, ModulusOneGivesZeroForPositiveExponents) {
  for (uint64_t e : {1ULL, 2ULL, 3ULL, 64ULL, ~0ULL}) {
    for (uint64_t b : {0ULL, 1ULL, 2ULL, 11ULL}) EXPECT_EQ(powmod(b, e, 1), 0u) << b << " " << e;
  }
}

TEST(Powmod, BaseAboveTheModulus) {
  EXPECT_EQ(powmod(11, 5, 3), 2u);  // 11^5 = 161051 = 3 * 53683 + 2
  EXPECT_EQ(powmod(11, 1, 3), 2u);  // a single multiplication still reduces
  EXPECT_EQ(powmod(2, 64, (1ULL << 63) - 1), 2u);  // 2^63 = 1 (mod 2^63 - 1), so 2^64 = 2
}

// Random products and powers (bases up to the modulus, or small bases as the primality test uses),
// checked against PARI's modular arithmetic.
TEST(Modular, AgreesWithPari) {
  std::mt19937_64 rng(20240601);
  struct Case { uint64_t a, b, m; };
  std::vector<Case> products, powers;
  for (int i = 0; i < 2000; ++i) {
    const int bits = 2 + static_cast<int>(rng() % 62);  // moduli of every size up to 2^63
    const uint64_t m = (rng() >> (64 - bits)) | 1ULL << (bits - 1);
    products.push_back({rng() % (m + 1), rng() % (m + 1), m});
    const uint64_t base = (i % 2) ? rng() % m : 2 + rng() % 10;
    powers.push_back({base, rng() >> (rng() % 64), m});
  }
  std::ostringstream s;
  for (const auto& c : products) s << "print(lift(Mod(" << c.a << ", " << c.m << ") * " << c.b << "));\n";
  for (const auto& c : powers) s << "print(lift(Mod(" << c.a << ", " << c.m << ")^" << c.b << "));\n";
  const auto lines = gp_run(s.str());
  ASSERT_EQ(lines.size(), products.size() + powers.size());
  for (size_t i = 0; i < products.size(); ++i) {
    const auto& c = products[i];
    EXPECT_EQ(std::to_string(mulmod(c.a, c.b, c.m)), lines[i]) << c.a << " * " << c.b << " mod " << c.m;
  }
  for (size_t i = 0; i < powers.size(); ++i) {
    const auto& c = powers[i];
    const std::string expected = c.b == 0 ? "1" : lines[products.size() + i];  // PARI reduces 1 mod 1 to 0
    EXPECT_EQ(std::to_string(powmod(c.a, c.b, c.m)), expected) << c.a << " ^ " << c.b << " mod " << c.m;
  }
}

}  // namespace
