// local_time.hpp on POSIX systems.
#include "platform/local_time.hpp"

namespace platform {

std::tm local_time(std::time_t t) {
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) local = std::tm{};
  return local;
}

}  // namespace platform
