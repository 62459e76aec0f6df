// The workers of the Gaussian summation: a fixed set of threads made once for the run and
// handed one share of the grid per batch of gates, instead of threads started for every
// sweep.  The calling thread is worker 0 and does its share itself; with one worker
// nothing is started and every batch runs on the caller.
//
//   SummationWorkers workers(summation_threads());
//   workers.run(n, [&](unsigned t) { ... share t of n ... });  // returns when all n are done
//
// Which worker sums which part of the grid is the caller's choice; the sums stay the same
// whatever the number of workers as long as every output element belongs to one share.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eyewall::first_pass {

class SummationWorkers {
  public:
    // workers: the most shares a batch may be cut into (at least 1).
    explicit SummationWorkers(unsigned workers);
    ~SummationWorkers();
    SummationWorkers(const SummationWorkers&) = delete;
    SummationWorkers& operator=(const SummationWorkers&) = delete;

    unsigned size() const { return size_; }

    // Runs share(t) for t = 0 .. shares-1 (shares limited to size()), share 0 on the calling
    // thread, and returns once every share is done.  An exception thrown by a share is
    // thrown again here, after all shares have finished.
    void run(unsigned shares, const std::function<void(unsigned)>& share);

  private:
    void work(unsigned index);

    unsigned size_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    const std::function<void(unsigned)>* share_ = nullptr;
    unsigned shares_ = 0;
    unsigned pending_ = 0;          // shares of the current batch not yet done
    std::uint64_t generation_ = 0;  // batches handed out so far
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;  // workers 1 .. size-1
};

}  // namespace eyewall::first_pass
