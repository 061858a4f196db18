// The stop events of stop_events.hpp on Windows: the console control events, taken with
// SetConsoleCtrlHandler. Windows calls the handler on a thread of its own for each event; for the
// closing of the console window, logoff and shutdown it ends the process as soon as the handler
// returns, so the handler waits there while the run stops (Windows allows about 5 seconds for the
// closing, more for logoff and shutdown).
#include "platform/stop_events.hpp"

#include <windows.h>

namespace platform {

namespace {

// The kinds: the control event's number plus one, so that none is 0.
int kind_of(DWORD event) { return static_cast<int>(event) + 1; }

void (*event_call)(int) = nullptr;

BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      event_call(kind_of(event));
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      event_call(kind_of(event));
      Sleep(INFINITE);  // the run ends the process once its files are cut back
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void watch_stop_events(void (*on_event)(int kind)) {
  event_call = on_event;
  SetConsoleCtrlHandler(on_control_event, TRUE);
}

const char* stop_event_name(int kind) {
  switch (kind - 1) {
    case CTRL_C_EVENT:
      return "Ctrl+C";
    case CTRL_BREAK_EVENT:
      return "Ctrl+Break";
    case CTRL_LOGOFF_EVENT:
      return "logoff";
    case CTRL_SHUTDOWN_EVENT:
      return "shutdown";
    default:
      return "the closing of the console window";
  }
}

int stop_event_status(int kind) { return kind - 1 == CTRL_C_EVENT || kind - 1 == CTRL_BREAK_EVENT ? 130 : 143; }

int termination_kind() { return kind_of(CTRL_CLOSE_EVENT); }

void end_process_by(int kind) {
  // As _Exit: nothing is flushed on the way out, so what the run cut back stays cut back.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(stop_event_status(kind)));
  ExitProcess(static_cast<UINT>(stop_event_status(kind)));
}

}  // namespace platform
