// The cluster path (built with VALDRIN_MPI): one process per node, each computing range blocks
// with all its threads. Process 0 hands out the ranges one at a time as threads become free,
// gathers the blocks and writes the files, the checkpoint and the console exactly as a single
// process would; the other processes only compute and send their blocks back.
#pragma once
#include <cstdint>

#include "app/checkpoint.hpp"
#include "app/range_loop.hpp"

// Joins the MPI job (MPI_Init_thread; only the main thread calls MPI). A library that cannot
// give that thread level ends the job with a message.
void cluster_init(int& argc, char**& argv);

// This process's number in the job (0 writes) and the number of processes.
int32_t cluster_rank();
int32_t cluster_size();

// Every process reports whether it loaded its iq list, with the list's identity and its thread
// count. On process 0 the result is whether all did and all lists equal process 0's, with the
// reason on standard error when not; on the others it is true.
bool cluster_lists_agree(bool loaded, const IqListIdentity& list, int32_t threads);

// Process 0 tells the others whether the search starts (go); every process gets the answer.
bool cluster_share_go(bool go);

// Process 0: hands out first to last (none when first > last), one range per thread of every
// process, its own included (settings.threads), and the next one to a process as each of its
// blocks comes back; writes the blocks in ascending order with write_range_block and records
// the checkpoint after each batch of written blocks. A stop request (checked after every block)
// or a failed write ends the process at the last checkpoint (end_run_at_checkpoint); on return
// every block is written and the other processes were told to end. Shows the status line when
// settings ask for it.
void cluster_root_ranges(uint64_t first, uint64_t last, const RunSettings& settings);

// The other processes: compute the ranges process 0 hands out, with threads threads and config,
// and send each block back, until process 0 tells them to end.
void cluster_worker_ranges(int32_t threads, const SearchConfig& config);

// Leaves the MPI job (MPI_Finalize).
void cluster_finish();
