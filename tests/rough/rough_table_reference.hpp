// The rough table built the slow, literal way, against which the fast build is checked.
#pragma once
#include <cstdint>

// Segments of 1,000,000 from 1223^2, sieved by the first 200 primes, the five-base test on each
// survivor and sigma_trial on each composite. Fills the first `count` entries of numbers/sums
// (count <= rough_table_size).
void build_rough_table_reference(uint32_t* numbers, uint32_t* sums, int64_t count);
