// Reading the MPI launcher's environment.
#include "app/cluster_launch.hpp"

#include <cstdlib>
#include <initializer_list>

// An empty size variable counts as unset, the first filled one decides, and text without a number,
// zero or a negative count gives 1.
int32_t mpi_launch_size() {
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMI_SIZE"}) {
    if (const char* v = std::getenv(name); v != nullptr && *v != '\0') {
      const long n = std::strtol(v, nullptr, 10);
      return n < 1 ? 1 : n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
    }
  }
  return std::getenv("PMIX_RANK") != nullptr ? 1 : 0;
}
