// Choice between the plain divisor-sum path (the reference design) and the fast one.
// Both give the same divisor sums for every argument; the plain path is kept for comparison runs.
#pragma once

// false (the default): fast arithmetic; true: the plain reference algorithms throughout.
// Set once at start-up, before any worker thread starts; read-only afterwards.
extern bool use_plain_path;

// On the fast path: true (the default) follows many pairs at once in lanes; false follows them one
// after the other. Both give the same lines; the serial form is kept for comparison. Set like
// use_plain_path.
extern bool follow_in_lanes;
