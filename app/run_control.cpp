// Run control: start-up sequence and the range loop.
#include "app/iq_list.hpp"
