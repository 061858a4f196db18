// Choosing the run's kernel set: the option, the processor's features, the start-up check.
#include "app/kernel_choice.hpp"

#include "arith/kernel_check.hpp"

bool valid_kernel_choice(const std::string& text) {
  KernelSetId id;
  return text == "auto" || parse_kernel_set_name(text, &id);
}

std::string kernel_check_refusal(const KernelSet& kernels, const std::string& fault) {
  // The scalar set is the reference, so the suggestion for any other set is scalar.
  const char* other = kernels.id == KernelSetId::scalar ? "avx2" : "scalar";
  return std::string("valdrin: the ") + kernels.name + " kernels gave a wrong answer in the start-up check (" + fault +
         "); run with --kernels " + other + " instead";
}

std::string choose_kernel_set(const std::string& asked, const CpuFeatures& cpu, const KernelSet** chosen) {
  KernelSetId id = best_kernel_set(cpu);
  if (asked != "auto" && !parse_kernel_set_name(asked, &id)) {
    return "valdrin: --kernels needs " + std::string(kernel_choices) + ", not \"" + asked + "\"";
  }
  const std::string lacks = kernels_missing(id, cpu);
  if (!lacks.empty()) {
    return "valdrin: --kernels " + asked + " is refused: this processor lacks " + lacks + " (auto picks " +
           kernel_set_name(best_kernel_set(cpu)) + " here)";
  }
  const KernelSet& kernels = kernel_set(id);
  // The scalar set is the reference the others are checked against.
  if (id != KernelSetId::scalar) {
    const std::string fault = kernel_check_fault(kernels);
    if (!fault.empty()) return kernel_check_refusal(kernels, fault);
  }
  *chosen = &kernels;
  return "";
}
