// The local calendar time of a moment, safe to use from any thread.
#pragma once
#include <ctime>

namespace platform {

// The local broken-down time of t (localtime_r; localtime_s on Windows); zero fields when the
// system cannot say.
std::tm local_time(std::time_t t);

}  // namespace platform
