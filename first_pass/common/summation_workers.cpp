/*
 * Keeps size-1 threads waiting on one mutex. run publishes a batch by storing the share, the
 * counts and a new generation, then wakes the threads, does share 0 itself and waits until
 * pending_ reaches 0. The destructor sets stopping_ and joins every thread.
 */
#include "first_pass/common/summation_workers.hpp"

#include <algorithm>

namespace eyewall::first_pass {

SummationWorkers::SummationWorkers(unsigned workers) : size_(std::max(1u, workers)) {
    threads_.reserve(size_ - 1);
    for (unsigned t = 1; t < size_; ++t) threads_.emplace_back([this, t] { work(t); });
}

SummationWorkers::~SummationWorkers() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void SummationWorkers::run(unsigned shares, const std::function<void(unsigned)>& share) {
    shares = std::clamp(shares, 1u, size_);
    if (shares == 1) {
        share(0);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        share_ = &share;
        shares_ = shares;
        pending_ = shares - 1;
        failure_ = nullptr;
        // A new generation lets each worker tell a new batch from a spurious wake-up.
        ++generation_;
    }
    start_.notify_all();
    std::exception_ptr own;
    // The caller's failure is held until every worker is done, since the workers still use share.
    try {
        share(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    share_ = nullptr;
    if (own) std::rethrow_exception(own);
    if (failure_) std::rethrow_exception(failure_);
}

void SummationWorkers::work(unsigned index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        // seen is already updated, so an idle worker waits for the next batch instead of looping.
        if (index >= shares_) continue;  // not needed for this batch
        const std::function<void(unsigned)>& share = *share_;
        lock.unlock();
        std::exception_ptr failed;
        try {
            share(index);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        // Only the first worker failure is kept, and the caller's own failure is thrown before it.
        if (failed && !failure_) failure_ = failed;
        if (--pending_ == 0) done_.notify_one();
    }
}

}  // namespace eyewall::first_pass
