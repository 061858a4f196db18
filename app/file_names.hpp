// The names of a span's files in the current directory, each "<role>_korvat_<num1>-<num2>.txt",
// with the class's tag after "korvat_" for another class than 15 digits
// ("output_korvat_d16_<num1>-<num2>.txt"): the cycles file, the work log, the digest file, the
// checkpoint and the lock file. A run of a slice of a range (--slice) has "_slice_<first>-<end>"
// before ".txt" ("output_korvat_d10_0-0_slice_0-2500.txt"), so the units of a plan run side by
// side in one directory, and a slice's files never pass for the whole range's.
#pragma once
#include <cstdint>
#include <string>

#include "search/range_slice.hpp"

std::string cycles_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});      // output_korvat_...
std::string worklog_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});     // workdone_korvat_...
std::string digest_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});      // digest_korvat_...
std::string checkpoint_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});  // checkpoint_korvat_...
std::string lock_file_name(int32_t digits, int64_t num1, int64_t num2, RangeSlice slice = {});        // lock_korvat_...
