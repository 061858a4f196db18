// Huge-page backing for the large read-mostly tables, whose scattered reads would otherwise each
// cost a page-table walk.
#pragma once
#include <cstddef>

// Asks the system to back the 2 MB-aligned part of [start, start + bytes) by huge pages. Call it
// before the memory is first written. A hint: nothing changes when it is not granted.
void advise_huge_pages(void* start, size_t bytes);
