// Choice between the plain divisor-sum path (the reference design) and the fast one.
// Both give the same divisor sums for every argument; the plain path is kept for comparison runs.
#pragma once

// false (the default): fast arithmetic; true: the plain reference algorithms throughout.
// Set once at start-up, before any worker thread starts; read-only afterwards.
extern bool use_plain_path;
