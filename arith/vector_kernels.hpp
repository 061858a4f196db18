// The one switch between the 256-bit vector kernels of the fast arithmetic (AVX2 and FMA) and
// their scalar forms: the trial division of divisor_sum_fast, the Baillie-PSW lanes and the rho lanes.
// Both forms give the same results. On by default where the processor has the instructions;
// tests and benchmarks turn it off to compare the kernels, while no other thread runs the fast
// arithmetic.
#pragma once

// The vector kernels are in use.
bool vector_kernels();

// Turns the vector kernels on (only where the processor has them) or off; returns whether they
// are in use now. A RhoLanes takes the choice when it is made.
bool use_vector_kernels(bool on);
