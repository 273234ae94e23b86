#pragma once
// The loaded machine of a benchmark: a thread spinning on every core while
// the object lives, at normal priority. Benchmarks only.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

class TBusyCores {
public:
  TBusyCores()
  {
    for (unsigned i = 0; i < std::max(1U, std::thread::hardware_concurrency()); ++i) {
      FThreads.emplace_back([this] {
        while (!FStop.load(std::memory_order_relaxed)) {
        }
      });
    }
  }
  ~TBusyCores()
  {
    FStop = true;
    for (std::thread& thread : FThreads) {
      thread.join();
    }
  }
  TBusyCores(const TBusyCores&) = delete;
  TBusyCores& operator=(const TBusyCores&) = delete;

private:
  std::atomic<bool> FStop{false};
  std::vector<std::thread> FThreads;
};
