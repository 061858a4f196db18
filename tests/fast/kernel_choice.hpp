// The vector or the scalar kernels of the fast arithmetic for the lifetime of the object, and
// the default (vectors where the processor has them) afterwards.
#pragma once
#include "arith/vector_kernels.hpp"

struct KernelChoice {
  explicit KernelChoice(bool vectors) : in_use(use_vector_kernels(vectors)) {}
  ~KernelChoice() { use_vector_kernels(true); }
  KernelChoice(const KernelChoice&) = delete;
  KernelChoice& operator=(const KernelChoice&) = delete;
  bool in_use;  // the vector kernels are in use
};
