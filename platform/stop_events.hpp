// The events that ask a run to stop: SIGINT, SIGTERM and SIGHUP on POSIX systems; Ctrl+C,
// Ctrl+Break, the closing of the console window, logoff and shutdown on Windows. An event is
// named by a small positive number, its kind.
#pragma once

namespace platform {

// Starts watching the stop events: on_event(kind) is called for each one on a thread of the
// watcher's own, while every other thread goes on. Ignores SIGXFSZ and SIGPIPE on POSIX systems,
// so that a file grown past the size limit fails its write and a console pipe whose reader has
// gone loses its lines while the run goes on. Call once, before any other thread is created.
// An event that gives the process only a short time to end (the closing of the console window,
// logoff, shutdown: the process ends as soon as the watcher returns from it) is held by the
// watcher after on_event until the process ends itself.
void watch_stop_events(void (*on_event)(int kind));

// The name of an event kind for the line that says how a run was stopped ("SIGINT", "Ctrl+C").
const char* stop_event_name(int kind);

// The exit status of a process ended by kind: 128 + signal number on POSIX systems (130 for SIGINT,
// 143 for SIGTERM, 129 for SIGHUP); 130 for Ctrl+C and Ctrl+Break and 143 for the others on Windows.
int stop_event_status(int kind);

// The kind a run stopped by the platform's termination request has (SIGTERM; the closing of the console).
int termination_kind();

// Ends the process as kind ends it: by the signal's default action on POSIX systems (so the shell
// sees the signal), with stop_event_status(kind) on Windows.
[[noreturn]] void end_process_by(int kind);

}  // namespace platform
