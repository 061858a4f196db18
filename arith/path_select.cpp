// Storage for the plain/fast path switch.
#include "arith/path_select.hpp"

bool use_plain_path = false;
bool follow_in_lanes = true;
