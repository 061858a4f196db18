// The seam between the fast arithmetic and the processor: a kernel set is a table of the kernels
// of each family (the trial division by the small primes, the two halves of Baillie-PSW in lanes,
// the rho walks in lanes) written for one instruction set. The set is chosen once at start-up
// (--kernels, or the best the processor runs) and handed down with the search's configuration;
// the code around the kernels is common to all sets. Every set gives the same answers as the
// scalar one (the tests compare them, and the start-up check does on a table of numbers).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arith/cpu_features.hpp"

class RhoKernel;

enum class KernelSetId : uint8_t { scalar, avx2, avx512 };

struct KernelSet {
  KernelSetId id = KernelSetId::scalar;
  const char* name = "scalar";  // as --kernels and the digest lines spell it

  // Bit i of mask[i / 64] is set when the i-th of the 200 small primes (small_primes.hpp) divides
  // n, for odd n < 2^63. Empty: the trial division of fast_sigma.cpp tests one prime at a time.
  void (*small_prime_mask)(uint64_t n, uint64_t mask[4]) = nullptr;

  // The base-2 strong test on count <= base2_batch numbers, every one odd, >= 3 and below
  // base2_limit (prime_lanes.hpp). Numbers from the limit on, all of them when it is 0, take the
  // Montgomery chains of prime_chains.hpp. The wide kernel below takes base2_batch numbers too.
  uint64_t base2_limit = 0;
  void (*strong_test_base2)(const uint64_t* n, int count, bool* passes) = nullptr;
  int base2_batch = 16;  // at most prime_lanes_batch

  // The V-ladder and the squarings of the strong Lucas test on a full batch of prime_kernel_batch
  // numbers below lucas_limit (idle lanes: n = 3, q = 1, d = 1, s = 0), each with its Q mod n and
  // n + 1 = d 2^s. Numbers from the limit on, all of them when it is 0, are tested one by one.
  uint64_t lucas_limit = 0;
  void (*lucas_ladder)(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s, bool* passes) = nullptr;

  // The same two halves in lanes for the numbers from base2_limit (lucas_limit) on below
  // wide_prime_limit (the avx512 set: two-limb arithmetic to 2^63), with the same domains and
  // idle lanes; 0 and empty: none, those numbers go on as above the limits.
  uint64_t wide_prime_limit = 0;
  void (*strong_test_base2_wide)(const uint64_t* n, int count, bool* passes) = nullptr;
  void (*lucas_ladder_wide)(const uint64_t* n, const uint64_t* q, const uint64_t* d, const int* s,
                            bool* passes) = nullptr;

  // The walks of the rho lanes (rho_kernel.hpp) for numbers below rho_limit; larger ones go to
  // find_factor one at a time.
  uint64_t rho_limit = 0;
  std::unique_ptr<RhoKernel> (*make_rho_kernel)() = nullptr;

  // Elliptic curves in lanes (curve_lanes.hpp) for the odd composites from rho_limit to below
  // curve_limit: one curve on each of curve_lanes_batch numbers, all with one parameter set of
  // ecm_plan.hpp, giving for every lane the ordinary values of Z of the stage-1 point and of the
  // stage-2 product (as ecm_curve_values). Empty (limit 0): those composites go to find_factor
  // one at a time.
  uint64_t curve_limit = 0;
  // A batch whose numbers are all below this bound runs faster (the avx512 set: one-limb
  // arithmetic below 2^52), so the search batches the numbers below it apart; 0: no such bound.
  uint64_t curve_narrow_limit = 0;
  void (*curve_batch)(int plan, const uint64_t* n, const int* curve, uint64_t* stage1_z,
                      uint64_t* stage2_product) = nullptr;
};

// "scalar", "avx2" or "avx512".
const char* kernel_set_name(KernelSetId id);

// The set of that id. Domain: a set built into this program (kernel_set_built).
const KernelSet& kernel_set(KernelSetId id);

// The program holds the set's kernels (on x86-64 all of them, elsewhere the scalar one).
bool kernel_set_built(KernelSetId id);

// "" when the processor runs the set, else what it lacks ("AVX2, FMA"; for a set this program
// was built without: "a build for x86-64").
std::string kernels_missing(KernelSetId id, const CpuFeatures& cpu);

// The best set the processor runs: the one `--kernels auto` picks.
KernelSetId best_kernel_set(const CpuFeatures& cpu);

// The sets the processor runs, scalar first.
std::vector<KernelSetId> supported_kernel_sets(const CpuFeatures& cpu);

// The features of this processor, read on the first call, and the set auto picks for them.
const CpuFeatures& processor_features();
const KernelSet& processor_kernels();

// "scalar", "avx2", "avx512" to the id; false for any other text.
bool parse_kernel_set_name(const std::string& text, KernelSetId* id);
