#pragma once
// Monotonic time and sleeping, injected so that the supervisor's 30 s, 3 s and
// 2 s waits run instantly under a fake clock in tests.

#include <chrono>

namespace tovi::platform {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  time_point now() const { return now_impl(); }
  void sleep_for(duration d) { sleep_impl(d); }

 protected:
  virtual time_point now_impl() const = 0;
  virtual void sleep_impl(duration d) = 0;
};

// The steady clock and the real sleep of the calling thread.
Clock& system_clock();

}  // namespace tovi::platform
