// The three standard descriptors kept open: a process started with one of them closed would hand
// that number to the first file it opens, and console lines or error messages would land in it.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed (input for 0, output for 1
// and 2). Call it first in main, before anything opens a file.
void open_closed_standard_descriptors();
