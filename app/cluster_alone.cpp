// The job of a build without MPI: always one process alone. Started by an MPI launcher as one of
// several processes it refuses to run, since they would all write the same files.
#include <string>

#include "app/cluster.hpp"
#include "app/cluster_launch.hpp"
#include "app/signals.hpp"

JobRole join_job(int&, char**&, std::string& refusal) {
  refusal.clear();
  if (const int32_t launched = mpi_launch_size(); launched > 1) {
    refusal = "valdrin: this build has no MPI support, yet an MPI launcher started it as one of " +
              std::to_string(launched) +
              " processes, which would all write the same files; build it with -DVALDRIN_MPI=ON";
    return {};
  }
  start_signal_watch();
  return {};
}

bool job_lists_agree(JobRole&, bool loaded, const IqListIdentity&, int32_t) { return loaded; }

bool job_share_go(const JobRole&, bool go) { return go; }

void job_refuse_start(JobRole&) {}

void job_search_ranges(JobRole&, uint64_t first, uint64_t last, const RunSettings& settings) {
  run_ranges(first, last, settings);
}

void leave_job(JobRole&) {}
