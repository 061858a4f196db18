// The watching thread for the stopping signals, the stop request it sets, and ending the process
// by the signal.
#include "app/signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

std::atomic<StopMode> stop_mode{StopMode::exit_at_once};
std::atomic<int> requested_signal{0};
std::mutex notifier_mutex;
std::function<void()> stop_notifier;
std::atomic<void (*)()> exit_cleanup{nullptr};

// A signal the process was started with ignored, as nohup leaves SIGHUP.
bool ignored_at_start(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t stopping_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  if (!ignored_at_start(SIGHUP)) sigaddset(&set, SIGHUP);
  return set;
}

// Ends the process by sig with its default action.
[[noreturn]] void die_by(int sig) {
  if (void (*cleanup)() = exit_cleanup.load(); cleanup != nullptr) cleanup();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  std::_Exit(128 + sig);  // not reached: the default action ends the process
}

void watch(sigset_t set) {
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    if (requested_signal.load() != 0 || stop_mode.load() == StopMode::exit_at_once) die_by(sig);
    requested_signal.store(sig);
    std::lock_guard<std::mutex> lock(notifier_mutex);
    if (stop_notifier) stop_notifier();
  }
}

}  // namespace

void start_signal_watch() {
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  const sigset_t set = stopping_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(watch, set).detach();
}

void set_stop_mode(StopMode mode) { stop_mode.store(mode); }

bool stop_requested() { return requested_signal.load() != 0; }

int stop_signal() { return requested_signal.load(); }

const char* stop_signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

void set_stop_notifier(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(notifier_mutex);
  stop_notifier = std::move(notify);
}

void set_signal_exit_cleanup(void (*cleanup)()) { exit_cleanup.store(cleanup); }

void exit_by_stop_signal() { die_by(requested_signal.load() != 0 ? requested_signal.load() : SIGTERM); }
