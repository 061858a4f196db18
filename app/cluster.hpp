// The job a run belongs to: one process alone, or the processes of an MPI job (the cluster
// path, built with VALDRIN_MPI: one process per node, each computing range blocks with all its
// threads). In a cluster process 0 hands out the ranges (and parts of heavy ranges,
// app/range_parts.hpp) one at a time as threads become free,
// gathers the blocks and writes the files, the checkpoint and the console exactly as a single
// process would; the other processes only compute and send their blocks back. A process alone
// does everything itself. app/cluster.cpp implements this over MPI; app/cluster_alone.cpp for a
// build without it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/range_loop.hpp"
#include "search/iq_list_identity.hpp"

// This process's part in the run, and what it knows of the job.
struct JobRole {
  bool mpi = false;      // started by an MPI launcher: MPI is joined and left
  bool cluster = false;  // an MPI job of more than one process
  bool writer = true;    // this process writes the console, the files and the checkpoint
  int32_t rank = 0;      // this process's number in the MPI job
  int32_t size = 1;      // the processes of the job
  bool left = false;     // MPI has been left
  std::vector<int32_t> threads;  // on process 0 of a cluster: the thread count of every process
};

// Joins the MPI job when an MPI launcher started this process, and watches the stopping signals
// from here on (start_signal_watch, before MPI starts threads of its own). refusal is set when
// this process cannot run as started: a build without MPI started as one of several processes.
JobRole join_job(int& argc, char**& argv, std::string& refusal);

// Every process reports whether it loaded its iq list, with the list's identity and its thread
// count. On process 0 the result is whether all did and all lists equal process 0's, with the
// reason on standard error when not; on the others it is true. Alone: loaded.
bool job_lists_agree(JobRole& job, bool loaded, const IqListIdentity& list, int32_t threads);

// Process 0 tells the others whether the search starts (go); every process gets the answer.
bool job_share_go(const JobRole& job, bool go);

// Process 0 refuses the start before the lists are compared (the span is held by another run):
// the other processes, which go on to the comparison, are told and end too.
void job_refuse_start(JobRole& job);

// Searches the ranges first to last (none when first > last) and writes the closing lines, with
// settings.streams' cycles_found starting at settings.cycles_before. Alone: run_ranges. Process 0
// of a cluster hands out the ranges and parts, one per thread of every process (its own included,
// settings.threads) and the next to a process as each of its blocks comes back, and writes the
// blocks with the ordered block writer; on return every block is written and the others were
// told to end. The other processes compute what process 0 hands out until it tells them to end.
void job_search_ranges(JobRole& job, uint64_t first, uint64_t last, const RunSettings& settings);

// Leaves the MPI job (once; later calls and a process alone do nothing).
void leave_job(JobRole& job);
