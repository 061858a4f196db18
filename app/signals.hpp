// Stopping a run with SIGINT, SIGTERM or SIGHUP (on Windows: Ctrl+C, Ctrl+Break, the closing of
// the console window, logoff, shutdown): the first such event asks the writer of the range
// blocks to stop after the block it is writing; a second one, or one while nothing needs
// finishing, ends the process at once. Either way the process ends by the event itself, so the
// shell reports the status 128 + signal number: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP
// (on Windows 130 for Ctrl+C and Ctrl+Break, 143 for the others). A process started with SIGHUP
// ignored (nohup) keeps ignoring it. The events are those of platform/stop_events.hpp.
#pragma once
#include <functional>

// How the first stopping signal is handled.
enum class StopMode {
  exit_at_once,  // nothing is half done: end the process (start-up, the final console read)
  finish_block,  // the range loop runs: set the stop request and let the writer finish its block
};

// Starts the watcher of the stop events (platform::watch_stop_events): on POSIX systems SIGINT,
// SIGTERM and (unless it is ignored) SIGHUP are blocked in the calling thread, and so in every
// thread created after this, and SIGXFSZ and SIGPIPE are ignored, so that a file grown past the
// size limit fails its write (reported as an error) and a console pipe whose reader has gone is
// a console whose lines are lost, as on a full disk, while the search and its files go on. Call
// once, before any other thread is created. The mode starts as exit_at_once.
void start_signal_watch();

void set_stop_mode(StopMode mode);

// A stopping signal has arrived in finish_block mode.
bool stop_requested();

// The event kind of that request (the signal number SIGINT, SIGTERM or SIGHUP on POSIX systems), or 0.
int stop_signal();

// "SIGINT", "SIGTERM" or "SIGHUP" for those signals ("Ctrl+C" and so on on Windows).
const char* stop_signal_name(int sig);

// Called by the watching thread right after it sets the stop request (to wake a waiting writer);
// an empty function removes it.
void set_stop_notifier(std::function<void()> notify);

// cleanup runs just before the process ends by a signal (null: nothing), on whichever thread ends it.
void set_signal_exit_cleanup(void (*cleanup)());

// Ends the process by the signal of the stop request, with its default action. Everything to be
// kept must be flushed before.
[[noreturn]] void exit_by_stop_signal();
