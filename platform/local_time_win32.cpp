// local_time.hpp on Windows.
#include "platform/local_time.hpp"

namespace platform {

std::tm local_time(std::time_t t) {
  std::tm local{};
  if (localtime_s(&local, &t) != 0) local = std::tm{};
  return local;
}

}  // namespace platform
