// The stop events of stop_events.hpp on POSIX systems: SIGINT, SIGTERM and SIGHUP, blocked in
// every thread and taken by one watching thread with sigwait. A process started with SIGHUP
// ignored (nohup) keeps ignoring it.
#include "platform/stop_events.hpp"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// A signal the process was started with ignored, as nohup leaves SIGHUP.
bool ignored_at_start(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t stopping_signals() {
  static const bool hup_ignored = ignored_at_start(SIGHUP);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (!hup_ignored) sigaddset(&set, SIGHUP);
  return set;
}

void watch(sigset_t set, void (*on_event)(int)) {
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) == 0) on_event(sig);
  }
}

}  // namespace

void watch_stop_events(void (*on_event)(int kind)) {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  const sigset_t set = stopping_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(watch, set, on_event).detach();
}

const char* stop_event_name(int kind) {
  switch (kind) {
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

int stop_event_status(int kind) { return 128 + kind; }

int termination_kind() { return SIGTERM; }

void end_process_by(int kind) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(kind, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, kind);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(kind);
  std::_Exit(128 + kind);  // not reached: the default action ends the process
}

}  // namespace platform
