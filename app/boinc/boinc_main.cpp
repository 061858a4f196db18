// The valdrin app of a BOINC grid. Under the client it reads its work unit, searches the unit's
// span (or its slice of one range) as one multithreaded task on the threads the client gives
// it, reports the share of the estimated work done, records its checkpoint when the client
// allows and continues from it after a restart, and ends with boinc_finish: status 0 with the
// digest file and the cycles file of the span in its two outputs, or the run's refusal status.
// The iq list is made here, on the host, never sent with a unit. With range arguments the
// program is valdrin, run by hand.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/boinc/result_fault.hpp"
#include "app/boinc/work_unit.hpp"
#include "app/file_names.hpp"
#include "app/run_control.hpp"
#include "app/run_lock.hpp"
#include "platform/process.hpp"
#include "search/search_config.hpp"
#include "search/iq_list_rules.hpp"
#include "app/iq_list_output.hpp"

#include "app_ipc.h"
#include "boinc_api.h"

namespace {

// A line on standard error, which the client keeps as the task's log (stderr.txt).
void log_line(const std::string& text) {
  std::fprintf(stderr, "valdrin_boinc: %s\n", text.c_str());
  std::fflush(stderr);
}

// The physical name of a logical file name.
std::string resolved(const char* logical) {
  std::string physical;
  if (boinc_resolve_filename_s(logical, physical) != 0) physical = logical;
  return physical;
}

// Writes text to path under a temporary name and renames it into place, so that a task stopped
// in the middle never leaves a partial output.
bool write_file(const std::string& path, const std::string& text) {
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

// The class's iq list in the task's directory, made here when it is not there yet.
bool ensure_iq_list(int32_t digits) {
  const std::string name = class_iq_list_name(digits);
  if (std::filesystem::exists(name)) return true;
  log_line("making the iq list " + name);
  iq_list_output out;
  std::string error;
  if (!open_iq_list_output(name, out, error) ||
      !commit_iq_list_output(out, generate_iq_list(digit_class(digits).n_ceiling), error)) {
    log_line("cannot write the iq list: " + error);
    return false;
  }
  return true;
}

// The checkpoint of the unit's search in the slot (of its span, and of its slice).
std::string unit_checkpoint_name(const WorkUnit& unit) {
  return checkpoint_file_name(unit.digits, static_cast<int64_t>(unit.first), static_cast<int64_t>(unit.last),
                              unit.slice);
}

// Whether another process holds the lock of the unit's files in the slot (the search refuses to
// start then, with status 2, as it does for a checkpoint it cannot continue).
bool unit_files_in_use(const WorkUnit& unit) {
  if (!take_span_lock(unit.digits, static_cast<int64_t>(unit.first), static_cast<int64_t>(unit.last), unit.slice)) {
    return true;
  }
  release_span_lock();
  return false;
}

// The search of the unit's span (or slice) with the client's hooks; the run's exit status.
int search_unit(const WorkUnit& unit, int32_t threads) {
  const std::string checkpoint = unit_checkpoint_name(unit);
  RunHooks hooks;
  hooks.final_console_read = false;
  hooks.progress = [](double share) {
    boinc_fraction_done(share);
    char text[64];
    std::snprintf(text, sizeof text, "fraction done %.6f", share);
    log_line(text);
  };
  hooks.may_record_checkpoint = [] { return boinc_time_to_checkpoint() != 0; };
  hooks.checkpoint_recorded = [] {
    boinc_checkpoint_completed();
    log_line("checkpoint recorded");
  };
  const bool resume = std::filesystem::exists(checkpoint);
  if (resume) log_line("continuing from the checkpoint " + checkpoint);
  std::vector<std::string> args = unit_search_arguments(unit, threads, resume);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return run_search(static_cast<int>(args.size()), argv.data(), hooks);
}

// The task under the client (or standalone, by hand in a directory with the unit's file), on
// the threads the client assigns (its init data, else the plan class's --nthreads, else all).
int run_task(int32_t nthreads) {
  APP_INIT_DATA aid;
  boinc_get_init_data(aid);
  const int32_t threads = aid.ncpus >= 1 ? static_cast<int32_t>(std::floor(aid.ncpus)) : nthreads;
  std::string text, fault;
  WorkUnit unit;
  const std::string input = resolved(unit_input_name);
  if (!read_task_file(input, text)) fault = "cannot read the work unit " + input;
  else if (!parse_work_unit(text, unit, fault)) fault = input + ": " + fault;
  if (!fault.empty()) {
    log_line(fault);
    boinc_finish_message(2, ("valdrin_boinc: " + fault).c_str(), false);
    return 2;
  }
  log_line("unit " + work_unit_name(unit) + " on " + (threads > 0 ? std::to_string(threads) : "all") + " threads");
  if (!ensure_iq_list(unit.digits)) {
    boinc_finish(2);
    return 2;
  }
  int status = search_unit(unit, threads);
  if (status == 2 && unit_files_in_use(unit)) {
    // Another process holds the unit's files (the worker of an earlier instance, left running
    // when that instance was killed): nothing of them is touched, and the client starts the task
    // again later, when that process has ended.
    log_line("the unit's files are in use by another process: the task is to start again later");
    boinc_temporary_exit(60, "valdrin: the unit's files are in use by an earlier instance", false);
    return 0;
  }
  if (status == 2) {
    // A checkpoint that cannot be continued (damaged, of files that are gone): the unit is
    // searched afresh.
    const std::string checkpoint = unit_checkpoint_name(unit);
    if (std::filesystem::exists(checkpoint)) {
      log_line("the checkpoint cannot be continued: searching the unit afresh");
      std::filesystem::remove(checkpoint);
      status = search_unit(unit, threads);
    }
  }
  if (status != 0) {
    log_line("the search ended with status " + std::to_string(status));
    boinc_finish(status);
    return status;
  }
  const int64_t a = static_cast<int64_t>(unit.first), b = static_cast<int64_t>(unit.last);
  std::string digest, cycles;
  if (!read_task_file(digest_file_name(unit.digits, a, b, unit.slice), digest) ||
      !read_task_file(cycles_file_name(unit.digits, a, b, unit.slice), cycles) ||
      !write_file(resolved(unit_digest_name), reported_digest(digest)) || !write_file(resolved(unit_cycles_name), cycles)) {
    log_line("cannot copy the results to the task's outputs");
    boinc_finish(1);
    return 1;
  }
  log_line("done");
  boinc_finish(0);
  return 0;
}

// The task's command line: nothing, or "--nthreads N" from the multithreaded plan class
// (N read into nthreads). Anything else is valdrin's own command line.
bool task_command_line(int argc, char** argv, int32_t& nthreads) {
  nthreads = 0;
  if (argc == 1) return true;
  if (argc != 3 || std::string(argv[1]) != "--nthreads") return false;
  const double n = std::atof(argv[2]);
  nthreads = n >= 1 && n <= 1024 ? static_cast<int32_t>(n) : 0;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::prepare_standard_descriptors();
  int32_t nthreads = 0;
  if (!task_command_line(argc, argv, nthreads)) {
    // valdrin by hand, its arguments as UTF-8 text on every platform.
    std::vector<std::string> args = platform::program_arguments(argc, argv);
    std::vector<char*> arg_pointers;
    for (std::string& a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    return run_search(static_cast<int>(args.size()), arg_pointers.data());
  }
  // One task per host on the threads the client assigns: on Unix the API forks, this process
  // serving the client (suspend, resume, quit) and the child searching.
  if (boinc_init_parallel() != 0) {
    std::fprintf(stderr, "valdrin_boinc: the BOINC runtime did not start\n");
    return 2;
  }
  return run_task(nthreads);
}
