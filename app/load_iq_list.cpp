// The iq list load of a run: the parallel reader into the list, and the messages.
#include "app/load_iq_list.hpp"

#include <string>

#include "app/console.hpp"
#include "app/iq_list_parse.hpp"
#include "app/iq_list_parallel.hpp"
#include "search/iq_list_arrays.hpp"

// Picks the list file, has the parallel reader fill the list's own arrays through an IqListParse,
// and publishes the count only when no fault was recorded.
std::string iq_list_file_to_read(const DigitClass& bounds, const std::string& file_name) {
  return file_name.empty() ? class_iq_list_name(bounds.digits) : file_name;
}

bool load_iq_list(OutputStreams& streams, IqList& list, const DigitClass& bounds, int32_t threads,
                  const std::string& file_name) {
  // A list that is already large enough keeps its arrays; the limit on pairs is still the class's
  // list_capacity, not the list's own.
  if (list.capacity < bounds.list_capacity) list = make_iq_list(bounds.list_capacity);
  IqListParse p;
  p.values = list.iq_values.get();
  p.sums = list.iq_sums.get();
  p.capacity = bounds.list_capacity;
  const std::string name = iq_list_file_to_read(bounds, file_name);
  iq_list_read_file_parallel(p, name.c_str(), threads);
  if (p.fault != IqListFault::none) {
    // The arrays may already hold some pairs of the refused file, so the count is what marks them
    // as void.
    list.iq_count = 0;
    std::string message = iq_list_fault_message(p, name.c_str());
    if (p.fault == IqListFault::cannot_open && file_name.empty() && bounds.digits != default_class_digits) {
      message += "; valdrin-iqlist --digits " + std::to_string(bounds.digits) + " writes it";
    }
    error_line(message);
    return false;
  }
  list.iq_count = p.count;
  console_line(streams, "Values of iqs are opened. There are " + std::to_string(list.iq_count) + " of them in total");
  return true;
}
