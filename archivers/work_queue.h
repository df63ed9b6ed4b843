// Work done on a few threads whose results come back in the order it was
// handed in: members are compressed or extracted side by side, while their
// progress lines and their places in an archive keep the order of the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/processors.h"
#include "platform/startup.h"

namespace qel::archivers {

// The threads a run uses beside its own.
using dos::WorkerThreads;

template <class Result>
class OrderedWork {
 public:
  // With no threads every task runs at once, on the caller's thread. The
  // threads start with the second task: work of one task is done by the
  // caller when it asks for the result, without a thread to wake.
  explicit OrderedWork(int threads) : threads_(threads) {}
  ~OrderedWork() {
    {
      std::lock_guard lock(lock_);
      stopping_ = true;
    }
    ready_.notify_all();
    dos::Waiting waiting;
    for (std::thread& worker : workers_) worker.join();
  }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  void Submit(std::function<Result()> task) {
    std::packaged_task<Result()> job(std::move(task));
    results_.push_back(job.get_future());
    if (threads_ <= 0) {
      job();
      return;
    }
    {
      std::lock_guard lock(lock_);
      queue_.push_back(std::move(job));
    }
    if (workers_.empty() && results_.size() > 1)
      for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { Serve(); });
    ready_.notify_one();
  }

  // Results handed in and not yet taken back.
  std::size_t pending() const { return results_.size(); }

  // The oldest result; waits for it. Only while pending() is not 0.
  Result Next() {
    if (workers_.empty() && !queue_.empty()) {
      // No thread started: the oldest task is the first in the queue.
      std::packaged_task<Result()> job = std::move(queue_.front());
      queue_.pop_front();
      job();
    }
    Result result = [this] {
      dos::Waiting waiting;
      return results_.front().get();
    }();
    results_.pop_front();
    return result;
  }

 private:
  void Serve() {
    for (;;) {
      std::packaged_task<Result()> job;
      {
        std::unique_lock lock(lock_);
        ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job();
    }
  }

  int threads_;
  std::vector<std::thread> workers_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::packaged_task<Result()>> queue_;
  std::deque<std::future<Result>> results_;
  bool stopping_ = false;
};

}  // namespace qel::archivers
