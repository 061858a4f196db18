// The processor kernels of a run, chosen once at start-up before anything is created: the set
// --kernels asks for (auto: the best this processor runs), refused when the processor lacks it,
// then checked against the scalar set on the start-up table (arith/kernel_check.hpp).
#pragma once
#include <string>

#include "arith/cpu_features.hpp"
#include "arith/kernel_set.hpp"

// The values --kernels takes, in the order of the help text.
inline constexpr const char* kernel_choices = "auto, scalar, avx2 or avx512";

// Whether text is one of the values of --kernels.
bool valid_kernel_choice(const std::string& text);

// The set for --kernels asked ("auto" or a set's name) on a processor with cpu: *chosen is set
// and "" returned, or the refusal line is returned: the set the processor lacks, with what it
// lacks, or the set that disagreed with the scalar one in the start-up check, with the number.
std::string choose_kernel_set(const std::string& asked, const CpuFeatures& cpu, const KernelSet** chosen);

// The refusal line for a set whose start-up check found fault (kernel_check_fault): it names the
// set and suggests another.
std::string kernel_check_refusal(const KernelSet& kernels, const std::string& fault);
