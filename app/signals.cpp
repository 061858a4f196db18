// The stop request set by the first stop event (signals.hpp), and ending the process by it; the
// events themselves come from the platform's watcher (platform/stop_events.hpp).
#include "app/signals.hpp"

#include <atomic>
#include <mutex>

#include "platform/stop_events.hpp"

namespace {

std::atomic<StopMode> stop_mode{StopMode::exit_at_once};
std::atomic<int> requested_signal{0};
std::mutex notifier_mutex;
std::function<void()> stop_notifier;
std::atomic<void (*)()> exit_cleanup{nullptr};

// Ends the process by the event kind.
[[noreturn]] void die_by(int kind) {
  if (void (*cleanup)() = exit_cleanup.load(); cleanup != nullptr) cleanup();
  platform::end_process_by(kind);
}

void on_stop_event(int kind) {
  if (requested_signal.load() != 0 || stop_mode.load() == StopMode::exit_at_once) die_by(kind);
  requested_signal.store(kind);
  std::lock_guard<std::mutex> lock(notifier_mutex);
  if (stop_notifier) stop_notifier();
}

}  // namespace

void start_signal_watch() { platform::watch_stop_events(on_stop_event); }

void set_stop_mode(StopMode mode) { stop_mode.store(mode); }

bool stop_requested() { return requested_signal.load() != 0; }

int stop_signal() { return requested_signal.load(); }

const char* stop_signal_name(int sig) { return platform::stop_event_name(sig); }

void set_stop_notifier(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(notifier_mutex);
  stop_notifier = std::move(notify);
}

void set_signal_exit_cleanup(void (*cleanup)()) { exit_cleanup.store(cleanup); }

void exit_by_stop_signal() {
  die_by(requested_signal.load() != 0 ? requested_signal.load() : platform::termination_kind());
}
