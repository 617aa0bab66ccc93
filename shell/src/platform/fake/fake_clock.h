#pragma once
// A clock whose sleeps advance it at once. With a divisor, each sleep also
// waits that fraction of its length in real time, so that real children get
// a moment to run while a 30 s deadline passes in a fraction of a second.

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace tovi::platform::fake {

class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(int real_divisor = 0) : m_divisor(real_divisor) {}
  void advance(duration d) { m_now.fetch_add(d.count()); }
  // Total time slept so far.
  duration slept() const { return duration(m_slept.load()); }

 protected:
  time_point now_impl() const override { return time_point(duration(m_now.load())); }
  void sleep_impl(duration d) override {
    m_now.fetch_add(d.count());
    m_slept.fetch_add(d.count());
    if (m_divisor > 0) {
      std::this_thread::sleep_for(d / m_divisor);
    } else {
      std::this_thread::yield();
    }
  }

 private:
  std::atomic<duration::rep> m_now{0};
  std::atomic<duration::rep> m_slept{0};
  int m_divisor;
};

}  // namespace tovi::platform::fake
