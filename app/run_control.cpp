// Run control: the start-up sequence in its fixed order, the job's agreement on it, the final
// console read.
#include "app/run_control.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "app/checkpoint.hpp"
#include "app/resume_checks.hpp"
#include "app/cluster.hpp"
#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/kernel_choice.hpp"
#include "app/load_iq_list.hpp"
#include "app/memory_need.hpp"
#include "app/range_loop.hpp"
#include "app/run_files.hpp"
#include "app/run_lock.hpp"
#include "app/signals.hpp"
#include "arith/prime_table.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "arith/sieving_primes.hpp"
#include "rough/rough_table.hpp"
#include "search/iq_list_arrays.hpp"
#include "search/cycle_report.hpp"
#include "search/range_output.hpp"

namespace {

// A range number as the range loop counts it: widened to 64 bits with its sign (never negative here).
uint64_t widened(int64_t v) { return static_cast<uint64_t>(v); }

// The threads of the machine, at least 1.
int32_t hardware_threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(n, max_threads));
}

// The range loop's settings from the options: the threads asked for or all hardware threads, and
// the status line when asked for or when standard error is a terminal.
RunSettings run_settings(const CommandLine& c) {
  RunSettings s;
  s.threads = c.threads > 0 ? c.threads : hardware_threads();
  s.search.path = &path_functions(c.plain ? SearchPath::plain : SearchPath::fast);
  s.search.lanes = !c.serial;
  s.status_line = c.status == StatusMode::on || (c.status == StatusMode::automatic && platform::is_terminal(platform::standard_error));
  return s;
}

// A refusal before the search: the message once (by the writer), exit status 2.
int refuse(const JobRole& job, const std::string& message) {
  if (job.writer) error_line(message);
  return 2;
}

// Opens the run's files for a new or a resumed run; c gets the checkpoint a resume continues.
bool open_run_files(RunFileSet& files, const CommandLine& c, const RangeArguments& r, const IqListIdentity& list,
                    Checkpoint& cp) {
  if (c.resume) return files.resume(c.digits, r.num1, r.num2, list, cp, c.iq_list_file, c.slice);
  cp = Checkpoint{};
  return files.start(c.digits, r.num1, r.num2, list, c.iq_list_file, c.slice);
}

// How far a run came, for the end of one that ran out of memory: what it needs, and whether its
// files were touched.
struct RunProgress {
  MemoryNeed memory;
  bool files_touched = false;
};

// Everything after the command line is read: the start-up sequence, the ranges, the closing
// lines and the final console read, with the run's output in streams and its files in files. A
// failed allocation leaves as an OutOfMemory (or a std::bad_alloc where nothing names it), with
// progress telling how far the run came.
int search(const CommandLine& c, JobRole& job, OutputStreams& streams, const RunHooks& hooks, RunFileSet& files,
           RunProgress& progress) {
  if (!c.error.empty()) return refuse(job, c.error);
  if (c.help || c.version) {
    if (job.writer && c.help) {
      const std::string auto_kernels = kernel_set_name(best_kernel_set(processor_features()));
      for (const std::string& line : help_lines(hardware_threads(), auto_kernels)) console_line(streams, line);
    }
    if (job.writer && c.version) console_line(streams, version_line());
    return 0;
  }
  if (c.positional.empty()) return refuse(job, "valdrin: no range numbers given (valdrin --help shows the usage)");
  // Before the tables and the search threads, which inherit it.
  if (c.priority == Priority::low) {
    if (const std::string why = platform::lower_to_idle_priority(); !why.empty() && job.writer) {
      error_line("valdrin: warning: cannot lower the priority (" + why + "); the search runs at normal priority");
    }
  }
  const DigitClass bounds = class_with_last_range(c.digits);
  const RangeArguments r = settle_range_numbers(c.positional, bounds);
  if (!r.error.empty()) return refuse(job, r.error);
  if (const std::string mismatch = slice_mismatch(c, r); !mismatch.empty()) return refuse(job, mismatch);
  // The kernel set, before anything is created: each process checks its own processor. A process
  // of a cluster other than the writer reports its refusal with its own line and takes no part.
  const KernelSet* kernels = nullptr;
  const std::string kernel_refusal = choose_kernel_set(c.kernels, processor_features(), &kernels);
  if (!kernel_refusal.empty() && job.writer) {
    error_line(kernel_refusal);
    job_refuse_start(job);
    return 2;
  }
  if (!kernel_refusal.empty()) error_line(kernel_refusal);
  // Before anything is read or written: a second run of the span here is refused at once.
  if (job.writer && !take_span_lock(c.digits, r.num1, r.num2, c.slice)) {
    job_refuse_start(job);
    return 2;
  }
  RunSettings settings = run_settings(c);
  const uint64_t last_sieved =
      settings.search.path->needs_sieving_primes ? sieving_bound_for_range(widened(r.num2)) : 0;
  // Every thread asked for works: several share a range when there are fewer ranges than threads.
  progress.memory = memory_need(bounds, settings.threads, last_sieved);
  const MemoryNeed& need = progress.memory;
  settings.memory = need;
  // The read-only tables of the search, built once here and handed down by const reference.
  const std::unique_ptr<PrimeTable> prime_table =
      allocating("the prime table", need.prime_table, [] { return make_prime_table(); });
  // The 128-by-64 remainder under mulmod is ordinary compiled code, so no memory needs to be
  // made executable at this point.
  if (r.second != SecondNumber::given) console_line(streams, second_number_message(r));
  // The list is loaded and checked before the output files are touched, so a refused list
  // leaves the results of an earlier run as they were.
  console_line(streams, "Opening all even iqs...");
  settings.streams = &streams;
  settings.search.bounds = bounds;
  settings.search.slice = c.slice;
  if (kernels != nullptr) settings.search.kernels = kernels;
  IqList iq_list;
  bool go = kernels != nullptr &&
            allocating("the iq list", need.iq_list,
                       [&] { return load_iq_list(streams, iq_list, bounds, settings.threads, c.iq_list_file); });
  settings.search.iq_list = &iq_list;
  const IqListIdentity list = iq_list_identity(iq_list.iq_values.get(), iq_list.iq_sums.get(), iq_list.iq_count);
  settings.search.list_identity = list;
  go = job_lists_agree(job, go, list, settings.threads);
  Checkpoint cp;
  // From the moment the files are opened, a stop, however early, ends the run at its checkpoint
  // with the line that says how to continue: the range loop acts on it before it starts a range.
  if (job.writer) set_stop_mode(StopMode::finish_block);
  progress.files_touched = go && job.writer;
  if (go && job.writer) go = open_run_files(files, c, r, list, cp);
  go = job_share_go(job, go);
  if (!go) {
    if (stop_requested()) exit_by_stop_signal();  // refused meanwhile: nothing to continue
    return 2;
  }
  if (c.resume) console_line(streams, resume_message(cp));
  console_line(streams, "Precalculating sums of divisors for small n...");
  const std::unique_ptr<RoughTable> rough_table = allocating(
      "the rough table", need.rough_table, [&] { return build_rough_table(*prime_table, settings.threads); });
  settings.search.rough_table = rough_table.get();
  console_line(streams, "Done. Maximal precomputed element is " + std::to_string(rough_table->last()));
  // The fast path's window sieve factors each window by every prime up to the square root of its
  // largest q: those of the run's last range (num2 >= num1) serve all of its ranges.
  std::unique_ptr<SievingPrimes> sieving;
  if (settings.search.path->needs_sieving_primes) {
    sieving = allocating("the sieving primes", need.sieving_primes,
                         [&] { return std::make_unique<SievingPrimes>(static_cast<uint32_t>(last_sieved)); });
    settings.search.sieving_primes = sieving.get();
  }
  console_line(streams, "Start the main search...");
  const uint64_t first = c.resume ? resume_first_range(cp) : widened(r.num1);
  settings.files = &files;
  settings.cycles_before = cp.cycles_found;
  settings.span_first = widened(r.num1);
  settings.hooks = &hooks;
  job_search_ranges(job, first, widened(r.num2), settings);
  if (!job.writer) return 0;
  if (!files.record_run_finished()) return write_failure_status;
  set_stop_mode(StopMode::exit_at_once);
  if (stop_requested()) exit_by_stop_signal();  // came with the closing lines: nothing is left to do
  leave_job(job);  // the other processes need not wait for the final console read
  release_span_lock();  // the search is over, though the process waits for its input
  int32_t final_console_input = 0;  // the final console read; nothing reads it
  if (hooks.final_console_read) std::cin >> final_console_input;
  return 0;
}

// The last resort for a failed allocation that nothing catches (in a function that may not
// throw): the line, the lock released, and no core dump. Any other uncaught exception aborts as
// before.
[[noreturn]] void terminate_out_of_memory() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc&) {
    } catch (const OutOfMemory&) {
    } catch (const std::system_error& e) {
      if (!thread_start_failed(e)) std::abort();
    } catch (...) {
      std::abort();
    }
    error_line("valdrin: out of memory; the files hold what their checkpoint records, so --resume continues");
    release_span_lock();
    std::_Exit(write_failure_status);
  }
  std::abort();
}

// A run that ran out of memory on this thread: the line, and exit status 2 while its files are
// untouched; once they are, they are cut back to the checkpoint and the process ends with
// write_failure_status.
int end_out_of_memory(const JobRole& job, const RunFileSet& files, const RunProgress& progress,
                      const OutOfMemory& failure) {
  error_line(out_of_memory_line(failure, progress.memory));
  if (job.writer && progress.files_touched) files.end_at_checkpoint(false);
  return progress.files_touched ? write_failure_status : 2;
}

}  // namespace

int run_search(int argc, char** argv, const RunHooks& hooks) {
  std::set_terminate(terminate_out_of_memory);
  const CommandLine c = parse_command_line(argc, argv);
  std::string refusal;
  JobRole job;
  try {
    job = allocating("the thread that watches for the stop signals", memory_need({}, 1, 0).thread_stack,
                     [&] { return join_job(argc, argv, refusal); });
  } catch (const OutOfMemory& failure) {
    error_line(out_of_memory_line(failure, {}));
    return 2;
  }
  if (!refusal.empty()) return refuse(job, refusal);
  OutputStreams streams;
  if (!job.writer) streams.console = nullptr;
  RunFileSet files(streams);  // the run's files, handed to the block writer
  RunProgress progress;
  int status = 2;
  try {
    status = search(c, job, streams, hooks, files, progress);
  } catch (const OutOfMemory& failure) {
    status = end_out_of_memory(job, files, progress, failure);
  } catch (const std::bad_alloc&) {
    status = end_out_of_memory(job, files, progress, {"memory", 0});
  }
  release_span_lock();
  leave_job(job);
  return status;
}
