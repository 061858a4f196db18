// The job over MPI: joining it, the start-up agreement, process 0's hand-out of ranges and ordered
// writing of the blocks, and the other processes' loop of computing and sending blocks. A process
// that no MPI launcher started is alone, as in a build without MPI.
#include "app/cluster.hpp"

#include <mpi.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/block_message.hpp"
#include "app/block_writer.hpp"
#include "app/range_loop.hpp"
#include "app/range_parts.hpp"
#include "app/cluster_launch.hpp"
#include "app/console.hpp"
#include "app/range_workers.hpp"
#include "app/signals.hpp"

namespace {

constexpr int tag_range = 1;  // process 0 to another: a range or a part to compute (3 x uint64: the
                              // range, its first and its end block)
constexpr int tag_end = 2;    // process 0 to another: no more ranges, leave
constexpr int tag_block = 3;  // another to process 0: an encoded piece of work (encode_part_block)

// How long a waiting loop sleeps between looks at its messages and its threads, in ms.
constexpr int32_t poll_ms = 1;

// A message waiting from source with tag (either may be MPI_ANY_*): its status, or false.
bool message_waiting(int source, int tag, MPI_Status& status) {
  int flag = 0;
  MPI_Iprobe(source, tag, MPI_COMM_WORLD, &flag, &status);
  return flag != 0;
}

// Receives the waiting piece of status into block; one that cannot be read ends the job.
void receive_block(const MPI_Status& status, PartBlock& block) {
  int size = 0;
  MPI_Get_count(&status, MPI_BYTE, &size);
  std::string bytes(static_cast<size_t>(size), '\0');
  MPI_Recv(bytes.data(), size, MPI_BYTE, status.MPI_SOURCE, tag_block, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  if (!decode_part_block(bytes, block)) {
    error_line("valdrin: process " + std::to_string(status.MPI_SOURCE) + " of the MPI job sent a damaged block");
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

// Process 0's view of the work: the planner and how many pieces each process holds.
struct HandOut {
  PartPlanner planner;
  bool more;
  std::vector<int32_t> held;
};

// Fills process r up to one piece per thread; its own pieces go to local.
void fill_up(HandOut& h, int32_t r, RangeWorkers& local, const JobRole& job) {
  while (h.more && h.held[r] < job.threads[r]) {
    const std::optional<RangePart> part = h.planner.next();
    if (!part) {
      h.more = false;
      return;
    }
    if (r == 0) {
      hand_out_work(local, *part);
    } else {
      const uint64_t message[3] = {part->range, static_cast<uint64_t>(part->first_block),
                                   static_cast<uint64_t>(part->end_block)};
      MPI_Send(message, 3, MPI_UINT64_T, r, tag_range, MPI_COMM_WORLD);
    }
    ++h.held[r];
  }
}


// Joins the MPI job (MPI_Init_thread; only the main thread calls MPI). A library that cannot
// give that thread level ends the job with a message.
void cluster_init(int& argc, char**& argv, JobRole& job) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  job.rank = rank;
  job.size = size;
  if (provided < MPI_THREAD_FUNNELED) {
    if (rank == 0) error_line("valdrin: the MPI library does not allow threads beside the one that calls it");
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

// job_lists_agree of a cluster: every process's report gathered on process 0.
bool cluster_lists_agree(JobRole& job, bool loaded, const IqListIdentity& list, int32_t threads) {
  const uint64_t mine[4] = {loaded ? 1u : 0u, static_cast<uint64_t>(threads), static_cast<uint64_t>(list.count),
                            list.checksum};
  std::vector<uint64_t> all(job.rank == 0 ? 4 * static_cast<size_t>(job.size) : 0);
  MPI_Gather(mine, 4, MPI_UINT64_T, all.data(), 4, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  if (job.rank != 0) return true;
  job.threads.assign(static_cast<size_t>(job.size), 0);
  bool agree = true;
  for (int32_t r = 0; r < job.size; ++r) {
    const uint64_t* report = &all[4 * static_cast<size_t>(r)];
    job.threads[r] = static_cast<int32_t>(report[1]);
    const std::string who = "valdrin: process " + std::to_string(r) + " of the MPI job";
    if (report[0] == 0) {
      if (r != 0) error_line(who + " could not load its iq list (its own message says why)");
      agree = false;
    } else if (loaded && (report[2] != mine[2] || report[3] != mine[3])) {
      error_line(who + " read another iq list (" + std::to_string(report[2]) + " entries) than process 0 (" +
                 std::to_string(mine[2]) + " entries); every process must read the same iqs_selk.txt");
      agree = false;
    }
  }
  return agree;
}

// job_share_go of a cluster: process 0's answer broadcast.
bool cluster_share_go(bool go) {
  int flag = go ? 1 : 0;
  MPI_Bcast(&flag, 1, MPI_INT, 0, MPI_COMM_WORLD);
  return flag != 0;
}

// Process 0's part of job_search_ranges: the hand-out and the ordered writing. A stop request or a
// failed write ends the process at the last checkpoint (in the block writer).
void cluster_root_ranges(JobRole& job, uint64_t first, uint64_t last, const RunSettings& settings) {
  RangeWorkers local;
  // Ranges go out in parts when they are heavy or fewer than the job's threads: every thread of
  // every process is used then, however few the ranges.
  job.threads[0] = std::max(settings.threads, 1);
  int32_t all_threads = 0;
  for (const int32_t t : job.threads) all_threads += t;
  start_range_workers(local, job.threads[0], settings.search);
  HandOut h{PartPlanner(first, last, all_threads, settings.search, true), first <= last,
            std::vector<int32_t>(static_cast<size_t>(job.size), 0)};
  for (int32_t r = 0; r < job.size; ++r) fill_up(h, r, local, job);

  if (first <= last) {
    const std::optional<WorkEstimate> work = work_estimate_of(settings.search);
    BlockWriter writer(*settings.streams, first, last, settings.status_line, settings.files,
                       work ? &*work : nullptr, settings.hooks, std::min(settings.span_first, first));
    PartAssembly assembly(settings.search);
    const auto add = [&](PartBlock&& block, int32_t from) {
      if (auto range = assembly.add(std::move(block))) writer.add(range->first, std::move(range->second));
      --h.held[from];
      fill_up(h, from, local, job);
    };
    while (!writer.done()) {
      bool received = false;
      for (MPI_Status st; message_waiting(MPI_ANY_SOURCE, tag_block, st);) {
        PartBlock block;
        receive_block(st, block);
        add(std::move(block), st.MPI_SOURCE);
        received = true;
      }
      for (PartBlock& b : take_finished_work(local, received ? 0 : poll_ms)) add(std::move(b), 0);
      writer.write_ready();
    }
    writer.finish();
  }
  for (int32_t r = 1; r < job.size; ++r) MPI_Send(nullptr, 0, MPI_BYTE, r, tag_end, MPI_COMM_WORLD);
  stop_range_workers(local);
}

// The other processes' part: the ranges process 0 hands out computed on threads threads with
// config, each block sent back, until process 0 tells them to end.
void cluster_worker_ranges(int32_t threads, const SearchConfig& config) {
  RangeWorkers local;
  start_range_workers(local, threads, config);
  bool ending = false;
  while (!ending || work_in_hand(local) > 0) {
    for (MPI_Status status; message_waiting(0, MPI_ANY_TAG, status);) {
      if (status.MPI_TAG == tag_range) {
        uint64_t message[3] = {0, 0, 0};
        MPI_Recv(message, 3, MPI_UINT64_T, 0, tag_range, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        hand_out_work(local, range_part(message[0], static_cast<int32_t>(message[1]), static_cast<int32_t>(message[2])));
      } else {
        MPI_Recv(nullptr, 0, MPI_BYTE, 0, status.MPI_TAG, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        ending = true;
      }
    }
    for (const PartBlock& b : take_finished_work(local, poll_ms)) {
      const std::string bytes = encode_part_block(b);
      MPI_Send(bytes.data(), static_cast<int>(bytes.size()), MPI_BYTE, 0, tag_block, MPI_COMM_WORLD);
    }
  }
  stop_range_workers(local);
}

}  // namespace

JobRole join_job(int& argc, char**& argv, std::string& refusal) {
  refusal.clear();
  JobRole job;
  // Signals are blocked before MPI starts its threads, so that only the watching thread gets them.
  start_signal_watch();
  if (mpi_launch_size() == 0) return job;
  cluster_init(argc, argv, job);
  job.mpi = true;
  job.cluster = job.size > 1;
  job.writer = job.rank == 0;
  return job;
}

bool job_lists_agree(JobRole& job, bool loaded, const IqListIdentity& list, int32_t threads) {
  return job.cluster ? cluster_lists_agree(job, loaded, list, threads) && loaded : loaded;
}

bool job_share_go(const JobRole& job, bool go) { return job.cluster ? cluster_share_go(go) : go; }

void job_refuse_start(JobRole& job) {
  if (!job.cluster) return;
  cluster_lists_agree(job, false, {}, 0);
  cluster_share_go(false);
}

void job_search_ranges(JobRole& job, uint64_t first, uint64_t last, const RunSettings& settings) {
  if (!job.cluster) {
    run_ranges(first, last, settings);
  } else if (job.writer) {
    settings.streams->cycles_found = settings.cycles_before;
    cluster_root_ranges(job, first, last, settings);
    write_closing_lines(*settings.streams);
  } else {
    cluster_worker_ranges(settings.threads, settings.search);
  }
}

void leave_job(JobRole& job) {
  if (!job.mpi || job.left) return;
  job.left = true;
  MPI_Finalize();
}
