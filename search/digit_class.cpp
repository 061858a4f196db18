// The class's last range, which follows from the list's rules.
#include "search/digit_class.hpp"

#include "search/iq_list_rules.hpp"

DigitClass class_with_last_range(int32_t digits) {
  DigitClass c = digit_class(digits);
  c.last_range = class_last_range(c.n_ceiling, smallest_listed_iq(c.n_ceiling));
  return c;
}
