// A task's digest as it leaves the host. The app of the grid sends it as the search wrote it;
// the faulty test build (VALDRIN_BOINC_TEST_FAULT, result_fault_injected.cpp) changes one digest
// on purpose, so that the grid test can show that the project's validator finds such a result
// invalid and that a further host settles its unit.
#pragma once
#include <string>

// The digest file's text as the task reports it.
std::string reported_digest(const std::string& digest_text);
