// Ranges shared among the threads and processes of a run in parts: the planner that hands out
// the work in range order (whole ranges, and the parts of a range too heavy for one thread), the
// search of a part, and the assembly of a range's parts into the block the range would have
// given whole. Light ranges go out whole, as one block each; a range is cut when its estimated
// cost (the class cost model, app/work_estimate) is above the work left per thread, or when
// fewer ranges are left than threads. Its parts then follow one another in block order, each of
// about a share of the work left per thread, so they shrink as the run's end nears.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/range_loop.hpp"
#include "app/work_estimate.hpp"
#include "search/range_output.hpp"
#include "search/range_part.hpp"
#include "search/search_config.hpp"
#include "search/window.hpp"

// What a worker gives back for one piece of work: for a whole range its block as compute_range
// makes it; for a part of a range its scan's lines, cycles and counts (out), the milliseconds of
// its sieve and scan, and the dated prefix of its start.
struct PartBlock {
  RangePart part;
  RangeOutput out;
  uint32_t ms = 0;
  std::string started;
};

// Searches part (not whole) into block with the window w, which holds part.range already when
// window_holds_range: block.started is the dated prefix of now, block.out gets the part's lines
// and counts, block.ms its time.
void compute_part(const SearchConfig& config, Window& w, const RangePart& part, bool window_holds_range,
                  PartBlock& block);

// A worker's window and the range it holds sieved, so that the parts of one range that a worker
// takes one after another are sieved once.
struct WorkerWindow {
  std::unique_ptr<Window> window;  // 24 MB: on the heap, made for the first piece of work
  std::optional<uint64_t> holds;   // the range sieved in it, if any
};

// Computes the work of block.part into block: compute with the worker's window for a whole
// range, compute_part for a part.
void compute_work(const SearchConfig& config, compute_range_fn compute, WorkerWindow& w, PartBlock& block);

// Hands out the work of ranges first ... last (first <= last) to threads threads in all, in
// range order. With may_split false (or one thread) every range goes out whole.
class PartPlanner {
 public:
  PartPlanner(uint64_t first, uint64_t last, int32_t threads, const SearchConfig& config, bool may_split);

  // The next piece of work, or nullopt when everything has been handed out.
  std::optional<RangePart> next();

  // Whether some range may go out in parts (then every thread asked for is used, however few the
  // ranges).
  bool may_split() const { return may_split_; }

 private:
  RangePart next_part();
  // Fills cost_before_ for range a of estimated seconds cost.
  void fill_cost_before(uint64_t a, double cost);

  uint64_t next_range_;
  uint64_t last_;
  bool more_ = true;
  int32_t threads_;
  bool may_split_;
  std::optional<WorkEstimate> work_;
  RangeSlice slice_;            // the blocks of each range to search: all, or a --slice run's
  double work_left_ = 0;        // estimated seconds of all work not yet handed out
  double min_part_ = 0;         // the least estimated seconds of a part
  // The range being cut: its next block and the estimated seconds before each block (range_blocks
  // + 1 values, the last the range's cost).
  bool cutting_ = false;
  uint64_t cut_range_ = 0;
  int32_t cut_at_ = 0;
  std::vector<double> cost_before_;
};

// Puts the parts of ranges back together: a whole range's block comes back at once; the parts
// of a range are kept until they cover it, then make its block: the dated "Doing range" line
// (dated when its first part began), the parts' lines in block order, the "Range took" line with
// the sum of the parts' times, and the digest line of their added counts.
class PartAssembly {
 public:
  explicit PartAssembly(const SearchConfig& config) : config_(config) {}

  // The block of a range when block completes it (or is whole), else nullopt.
  std::optional<std::pair<uint64_t, RangeOutput>> add(PartBlock&& block);

  // Ranges with some parts come and others not.
  size_t incomplete() const { return ranges_.size(); }

 private:
  struct Parts {
    int32_t blocks = 0;                       // blocks covered so far
    std::map<int32_t, PartBlock> by_first;    // by first block
  };
  const SearchConfig& config_;
  std::map<uint64_t, Parts> ranges_;
};
