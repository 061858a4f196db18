// Stopping a run with SIGINT or SIGTERM: the first signal asks the writer of the range blocks to
// stop after the block it is writing; a second one, or one while nothing needs finishing, ends
// the process at once. Either way the process ends by the signal itself, so the shell reports
// the status 128 + signal number: 130 for SIGINT, 143 for SIGTERM.
#pragma once
#include <functional>

// How the first stopping signal is handled.
enum class StopMode {
  exit_at_once,  // nothing is half done: end the process (start-up, the final console read)
  finish_block,  // the range loop runs: set the stop request and let the writer finish its block
};

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread created after this,
// and starts the thread that waits for them; ignores SIGXFSZ, so that a file grown past the size
// limit fails its write (reported as an error) instead of ending the process. Call once, before
// any other thread is created. The mode starts as exit_at_once.
void start_signal_watch();

void set_stop_mode(StopMode mode);

// A stopping signal has arrived in finish_block mode.
bool stop_requested();

// The signal number of that request (SIGINT or SIGTERM), or 0.
int stop_signal();

// Called by the watching thread right after it sets the stop request (to wake a waiting writer);
// an empty function removes it.
void set_stop_notifier(std::function<void()> notify);

// Ends the process by the signal of the stop request, with its default action. Everything to be
// kept must be flushed before.
[[noreturn]] void exit_by_stop_signal();
