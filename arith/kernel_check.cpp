// The start-up check of a kernel set against the scalar set, on a fixed table of numbers.
#include "arith/kernel_check.hpp"

#include <algorithm>
#include <vector>

#include "arith/primality_fast.hpp"
#include "arith/factor_fast.hpp"
#include "arith/divisor_sum_fast.hpp"
#include "arith/curve_lanes.hpp"
#include "arith/prime_lanes.hpp"
#include "arith/rho_lanes.hpp"
#include "arith/small_primes.hpp"

namespace {

// Made with PARI/GP: 1 to 12 and 720720; for every k from 2 to 62 the largest prime below 2^k and a
// random k-bit number; even numbers of 15, 16 and 17 digits and two amicable ones; the squares of
// the primes next to 2^25, 2^26 and 2^31.5 and cubes of primes near 2^16 to 2^21; the largest powers
// of 3, 5, 7, 1223, 1229 and 1231 below 2^62; products of the primes next to 2^k (k = 11 to 31),
// of a k-bit prime and a (62 - k)-bit one, of three primes near 2^17 and 2^20, of two primes
// around 2^50 and 2^52; Carmichael numbers to 7.2e18, strong pseudoprimes to base 2 to 3.8e18,
// strong Lucas pseudoprimes; products of many small primes. Each below 2^63 with sigma < 2^64.
constexpr uint64_t check_numbers[] = {
    1ULL, 2ULL, 3ULL, 4ULL, 5ULL, 6ULL, 7ULL, 12ULL, 13ULL, 15ULL, 17ULL, 31ULL, 35ULL, 61ULL, 77ULL, 127ULL,
    198ULL, 251ULL, 359ULL, 509ULL, 561ULL, 828ULL, 1021ULL, 1223ULL, 1229ULL, 1546ULL, 2039ULL, 2047ULL,
    2421ULL, 3277ULL, 4033ULL, 4093ULL, 4201ULL, 5459ULL, 5777ULL, 8191ULL, 9823ULL, 10877ULL, 16109ULL,
    16381ULL, 18315ULL, 18971ULL, 22499ULL, 24569ULL, 25199ULL, 32749ULL, 40309ULL, 41041ULL, 43693ULL,
    58519ULL, 65521ULL, 106947ULL, 131071ULL, 195398ULL, 262139ULL, 270156ULL, 524287ULL, 587438ULL,
    720720ULL, 825265ULL, 1048573ULL, 1335395ULL, 1495729ULL, 1510441ULL, 1512899ULL, 2097143ULL, 2950057ULL,
    4186067ULL, 4194301ULL, 8221053ULL, 8388593ULL, 8406441ULL, 16777207ULL, 16777213ULL, 19852571ULL,
    33554393ULL, 48301392ULL, 67108859ULL, 67239919ULL, 89560193ULL, 134217689ULL, 138193964ULL, 268435399ULL,
    268828591ULL, 321197185ULL, 416542060ULL, 536870909ULL, 658739608ULL, 1073217479ULL, 1073741789ULL,
    1197726825ULL, 1838250941ULL, 2147483647ULL, 3215031751ULL, 3456932066ULL, 4294049777ULL, 4294967291ULL,
    5394826801ULL, 6930527161ULL, 8589934583ULL, 14642782255ULL, 17179869143ULL, 17183539171ULL,
    19576814680ULL, 34359738337ULL, 53053344519ULL, 68718952433ULL, 68719476731ULL, 91748035445ULL,
    137438953447ULL, 232250619601ULL, 267307802810ULL, 274877906899ULL, 274888392683ULL, 481526360332ULL,
    549755813881ULL, 855240530461ULL, 1099511627689ULL, 1099515822059ULL, 1862481853615ULL, 2152302898747ULL,
    2199023255531ULL, 2213317194398ULL, 3474749660383ULL, 4398046511093ULL, 4398063288167ULL,
    5717038028672ULL, 8796093022151ULL, 9746347772161ULL, 16679292042201ULL, 17592186044399ULL,
    17592236376019ULL, 22091180313351ULL, 35184372088777ULL, 41628272415885ULL, 70368693845881ULL,
    70368744177643ULL, 101680755697380ULL, 119660469488092ULL, 140737488355213ULL, 196516629486187ULL,
    266397287954106ULL, 281281747415761ULL, 281474976710597ULL, 281475647799167ULL, 281487861809153ULL,
    341550071728321ULL, 406085591646612ULL, 505601144079932ULL, 562949953421231ULL, 624121010473024ULL,
    634027693178816ULL, 699106090245132ULL, 976915888213555ULL, 977291093943802ULL, 1125892189336489ULL,
    1125897289598449ULL, 1125899772623531ULL, 1125899906842597ULL, 1125899973949889ULL, 1125902255654089ULL,
    1436697831295441ULL, 1756072768027662ULL, 2201377202303132ULL, 2251748274470911ULL, 2251799813685119ULL,
    2253294793023301ULL, 2269997075106613ULL, 4238294289331784ULL, 4503586071390169ULL, 4503598956281881ULL,
    4503599627370449ULL, 4503600298459061ULL, 4503601640636641ULL, 5391293483848672ULL, 6685409083276367ULL,
    8057209422431178ULL, 9007199254740881ULL, 9919924868244762ULL, 11142201566369275ULL, 13784071048845466ULL,
    18014397167303573ULL, 18014398509481951ULL, 29754160567769934ULL, 32685276225194674ULL,
    36028797018963913ULL, 60102108323191872ULL, 60977817398996785ULL, 72057579542413141ULL,
    72057594037927931ULL, 73188758967406922ULL, 85375626683219320ULL, 118129210888828105ULL,
    144115188075855859ULL, 282301437197869753ULL, 288230376151711717ULL, 288230380446679007ULL,
    344408271048196498ULL, 420755852243727000ULL, 576460752303423433ULL, 614889782588491410ULL,
    930566448720384454ULL, 1152911609030508517ULL, 1152921470247108503ULL, 1152921504606846883ULL,
    1152944594505171287ULL, 1154050707317304341ULL, 1339469047440299978ULL, 1490116119384765625ULL,
    2305843009213693951ULL, 2347709378078175296ULL, 2495937495082991616ULL, 2715484056259490816ULL,
    3070520534731895353ULL, 3346252758575305489ULL, 3445968453384696121ULL, 3456231239030509301ULL,
    3456759004611903241ULL, 3457972865452145863ULL, 3458131195123842907ULL, 3458342301355614191ULL,
    3458698543132573511ULL, 3458738125547634641ULL, 3458749670449217383ULL, 3458754618309213941ULL,
    3458757916751298559ULL, 3458758329277349513ULL, 3458760493966032623ULL, 3458762039940349937ULL,
    3458763511885200511ULL, 3458763780723310307ULL, 3458763895362027517ULL, 3458764259276619541ULL,
    3458764402151391197ULL, 3458764506841219003ULL, 3479752196030990881ULL, 3825123056546413051ULL,
    3909821048582988049ULL, 4052555153018976267ULL, 4611686018427387847ULL, 4611686018427387904ULL,
    4611686039902224373ULL, 7156857700403137441ULL, 9223253290108583207ULL, 9223371423526159201ULL,
    9223371994482243049ULL,
};

std::string named(const char* what, uint64_t n) { return std::string(what) + std::to_string(n); }

// The odd numbers >= 3 of the table.
std::vector<uint64_t> odd_numbers() {
  std::vector<uint64_t> v;
  for (const uint64_t n : check_numbers) {
    if (n >= 3 && n % 2 == 1) v.push_back(n);
  }
  return v;
}

// The odd composites of the table without a prime factor up to 1223, below limit.
std::vector<uint64_t> rough_composites(uint64_t limit) {
  std::vector<uint64_t> v;
  for (const uint64_t n : check_numbers) {
    if (n % 2 == 0 || n < 1229ULL * 1229 || n >= limit || is_prime_fast(n)) continue;
    bool rough = true;
    for (int i = 1; i < trial_prime_count && rough; ++i) rough = n % small_primes[i] != 0;
    if (rough) v.push_back(n);
  }
  return v;
}

// The results of the rho lanes on ns (sixteen slots kept full, a fixed budget and step count),
// and last a checksum of the walk values of the busy slots after every call.
std::vector<uint64_t> rho_results(const KernelSet& kernels, const std::vector<uint64_t>& ns) {
  RhoLanes lanes(kernels);
  std::vector<uint64_t> results(ns.size() + 1, 0);
  uint64_t& walks = results.back();
  int owner[rho_lane_slots] = {};
  size_t next = 0;
  while (next < ns.size() || lanes.busy_count() > 0) {
    for (int s = 0; s < rho_lane_slots && next < ns.size(); ++s) {
      if (lanes.busy(s)) continue;
      owner[s] = static_cast<int>(next);
      lanes.start(s, ns[next++], 1ULL << 16);
    }
    for (uint32_t ended = lanes.advance(64); ended != 0; ended &= ended - 1) {
      const int s = __builtin_ctz(ended);
      results[owner[s]] = lanes.result(s);
    }
    for (int s = 0; s < rho_lane_slots; ++s) {
      if (lanes.busy(s)) walks = walks * 0x9E3779B97F4A7C15ULL + lanes.walk_value(s);
    }
  }
  return results;
}

// The curve lanes against the curves one at a time on the odd numbers of the table from 2^20
// below the set's curve bound, under every parameter set, each number with a curve of its own:
// "" or the first number whose values differ. The numbers below the set's narrow bound are
// batched apart from the others, so that both forms of the lanes' arithmetic are checked.
std::string curve_fault(const KernelSet& kernels) {
  std::vector<uint64_t> by_width[2];
  for (const uint64_t n : check_numbers) {
    if (n % 2 == 1 && n >= (1ULL << 20) && n < kernels.curve_limit) by_width[n < kernels.curve_narrow_limit].push_back(n);
  }
  int next_curve = 0;
  for (int plan = 0; plan < ecm_plan_count; ++plan) {
    for (const std::vector<uint64_t>& ns : by_width) {
      for (size_t at = 0; at < ns.size(); at += curve_lanes_batch) {
        uint64_t n[curve_lanes_batch], z[curve_lanes_batch], product[curve_lanes_batch];
        int curve[curve_lanes_batch];
        const size_t count = std::min<size_t>(curve_lanes_batch, ns.size() - at);
        for (size_t i = 0; i < curve_lanes_batch; ++i) {
          n[i] = ns[at + (i < count ? i : 0)];
          curve[i] = next_curve++ % suyama_curve_count;
        }
        kernels.curve_batch(plan, n, curve, z, product);
        for (size_t i = 0; i < count; ++i) {
          uint64_t want_z = 0, want_product = 0;
          ecm_curve_values(plan, n[i], curve[i], &want_z, &want_product);
          if (z[i] != want_z || product[i] != want_product) return named("the elliptic curves of ", n[i]);
        }
      }
    }
  }
  return "";
}

}  // namespace

std::span<const uint64_t> kernel_check_numbers() { return check_numbers; }

std::string kernel_check_fault(const KernelSet& kernels) {
  const KernelSet& scalar = kernel_set(KernelSetId::scalar);
  for (const uint64_t n : check_numbers) {
    if (n < 2) continue;
    uint64_t d = 0, rest = 0, scalar_d = 0, scalar_rest = 0;
    const SigmaExit e = sigma_small_part_bounded(kernels, n, UINT64_MAX, false, &d, &rest);
    const SigmaExit scalar_e = sigma_small_part_bounded(scalar, n, UINT64_MAX, false, &scalar_d, &scalar_rest);
    if (e != scalar_e || d != scalar_d || rest != scalar_rest) return named("sigma(", n) + ")";
    if (sigma_fast(kernels, n, {}) != sigma_fast(scalar, n, {})) return named("sigma(", n) + ")";
  }
  const std::vector<uint64_t> odd = odd_numbers();
  for (size_t at = 0; at < odd.size(); at += prime_lanes_batch) {
    const int count = static_cast<int>(std::min<size_t>(prime_lanes_batch, odd.size() - at));
    bool got[prime_lanes_batch], want[prime_lanes_batch];
    strong_test_base2_lanes(kernels, odd.data() + at, count, got);
    strong_test_base2_lanes(scalar, odd.data() + at, count, want);
    for (int i = 0; i < count; ++i) {
      if (got[i] != want[i]) return named("the base-2 strong test of ", odd[at + i]);
    }
    strong_lucas_test_lanes(kernels, odd.data() + at, count, got);
    strong_lucas_test_lanes(scalar, odd.data() + at, count, want);
    for (int i = 0; i < count; ++i) {
      if (got[i] != want[i]) return named("the strong Lucas test of ", odd[at + i]);
    }
  }
  const std::vector<uint64_t> rough = rough_composites(std::min(kernels.rho_limit, scalar.rho_limit));
  const std::vector<uint64_t> got = rho_results(kernels, rough), want = rho_results(scalar, rough);
  for (size_t i = 0; i < rough.size(); ++i) {
    if (got[i] != want[i]) return named("the rho walks of ", rough[i]);
  }
  if (got.back() != want.back()) return "the rho walks";
  if (kernels.curve_batch != nullptr) return curve_fault(kernels);
  return "";
}
