// The process on this platform: its command line as UTF-8 text, its standard descriptors, its
// name for others (host and process id), its scheduling priority, and the terminal check of the
// status line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The arguments as UTF-8 text (on Windows taken from the wide-character command line, so that a
// file name in any script arrives whole).
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes the standard descriptors safe to use: a closed one is opened on the null device, so that
// the first file opened does not take its number; on Windows all three are switched to binary, so
// that console lines end with LF as on Linux. Call first in main, before anything opens a file.
void prepare_standard_descriptors();

// The name of this machine, "unknown" when it has none.
std::string host_name();

// This process's id.
int64_t process_id();

// Lowers the process to idle priority (nice 19 and the idle I/O class on Linux, IDLE_PRIORITY_CLASS
// on Windows): threads started afterwards get it too. "" on success, otherwise why it failed.
std::string lower_to_idle_priority();

// fd is a terminal (a console on Windows).
bool is_terminal(int fd);

// The columns of the terminal on fd, or 0 when it is not one or does not say.
size_t terminal_columns(int fd);

// The address space a new thread takes for its stack by default.
uint64_t thread_stack_bytes();

// The address space the C library's malloc reserves for a thread's own heap (glibc's arena of
// 64 MB on 64-bit Linux; none where threads share one heap).
uint64_t thread_heap_reserve_bytes();

}  // namespace platform
