// The app of the grid: the digest is reported as the search wrote it.
#include "app/boinc/result_fault.hpp"

std::string reported_digest(const std::string& digest_text) { return digest_text; }
